// What a pupil hears after pressing: the real program, started here and pressed through its
// window (XTest, under Xvfb), recorded from the sound server's sink monitor in this process, so
// that the presses and the recording's samples stand on one clock (the steady clock).
//
//   sound_at_press --program build/battues --templates t.bin [--scenario presses|pause]
//                  [--source battues_null.monitor] [--rate 48000] [--cap-s 20]
//                  [--pause-pids PID,PID] [--frames-per-read 128] [--clicks-out FILE]
//                  [--keep DIR]      (the recording and the presses, kept)
//   sound_at_press --analyse DIR --templates DIR/templates.bin [--rate 48000] [--verbose]
//                  (analyses them again; --verbose: every click's error)
//
// presses: the question button 1 s after start; the metre heard to its end (at most --cap-s),
//   STOP; the question button again 1 s later; STOP; 8 s of silence; the question button; STOP;
//   quit. pause: the question button 1 s after start, and 4 s later the sound server's
//   processes stopped for 300 ms (SIGSTOP, SIGCONT).
// For every question: the delay from the press to the first click's onset, and every click's
// error against the schedule of the metre and playing unit that fit its clicks. Run it through
// bench/sound_at_press.sh, which starts the desktop pieces.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/click_templates.h"
#include "bench/metre_fit.h"
#include "bench/monitor_capture.h"
#include "bench/template_detector.h"
#include "bench/x_pointer.h"
#include "rhythm/rhythm_player.h"

namespace {

using namespace battues;
using bench::steadyNowNs;

constexpr const char* window_title = "Reconnaissance auditive de battues";
constexpr int window_width = 640;
constexpr int window_height = 480;
// Window coordinates of the controls pressed.
constexpr bench::ScreenPoint question_button{130, 454};
constexpr bench::ScreenPoint stop_button{83, 454};
constexpr bench::ScreenPoint quit_button{620, 460};

constexpr double ns_per_ms = 1e6;
constexpr double ms_per_s = 1000.0;
constexpr std::int64_t first_press_after_start_ns = 1'000'000'000;
constexpr std::int64_t next_question_after_stop_ns = 1'000'000'000;
// STOP's give-up signal lasts about 0.5 s; the silence is counted from its end.
constexpr std::int64_t give_up_signal_ns = 500'000'000;
constexpr std::int64_t silence_before_third_ns = 8'000'000'000;
constexpr std::int64_t quit_after_stop_ns = 1'500'000'000;
constexpr std::int64_t pause_after_press_ns = 4'000'000'000;
constexpr auto pause_length = std::chrono::milliseconds(300);
constexpr auto poll = std::chrono::milliseconds(100);
constexpr auto window_wait = std::chrono::seconds(20);
constexpr auto exit_wait = std::chrono::seconds(10);
constexpr auto tail_after_exit = std::chrono::milliseconds(500);
// A playback is over once nothing louder than this has been heard for this long (the longest
// gap inside a metre is three units of at most 1.35 s).
constexpr float audible = 0.01f;
constexpr double playback_over_s = 4.5;
constexpr double other_sound_gap_ms = 30;

struct Options {
    std::string program;
    std::string templates;
    std::string scenario = "presses";
    std::string source = "battues_null.monitor";
    int rate = 48000;
    double cap_s = 20;
    std::vector<pid_t> pause_pids;
    int frames_per_read = bench::MonitorCapture::default_frames_per_read;
    std::string clicks_out;
    std::string keep;           // a folder for the recording and the presses, to analyse again
    bool analyse_only = false;  // analyse what --keep holds instead of running
    bool verbose = false;       // every click's error, not only their summary
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; i += 2) {
        if (std::string(argv[i]) == "--verbose") {
            options.verbose = true;
            --i;
            continue;
        }
        if (i + 1 >= argc) throw std::invalid_argument(std::string("no value for ") + argv[i]);
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--program") options.program = value;
        else if (name == "--templates") options.templates = value;
        else if (name == "--scenario") options.scenario = value;
        else if (name == "--source") options.source = value;
        else if (name == "--rate") options.rate = std::stoi(value);
        else if (name == "--cap-s") options.cap_s = std::stod(value);
        else if (name == "--frames-per-read") options.frames_per_read = std::stoi(value);
        else if (name == "--clicks-out") options.clicks_out = value;
        else if (name == "--keep") options.keep = value;
        else if (name == "--analyse") options.keep = value, options.analyse_only = true;
        else if (name == "--pause-pids") {
            std::stringstream list(value);
            std::string pid;
            while (std::getline(list, pid, ',')) options.pause_pids.push_back(static_cast<pid_t>(std::stol(pid)));
        } else throw std::invalid_argument("unknown option " + name);
    }
    if ((options.program.empty() && !options.analyse_only) || options.templates.empty())
        throw std::invalid_argument("--program (or --analyse) and --templates are needed");
    if (options.scenario != "presses" && options.scenario != "pause")
        throw std::invalid_argument("--scenario is presses or pause");
    return options;
}

// One question: the press that asked it and the press that ended it.
struct Question {
    std::string kind;
    bench::ClickInstants asked;
    std::int64_t ended_ns = 0;
};

struct Pause {
    std::int64_t from_ns = 0;
    std::int64_t to_ns = 0;
};

void sleepUntil(std::int64_t steady_ns) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(steady_ns)));
}

class Session {
public:
    explicit Session(const Options& options) : options_(options) {}

    void startProgram() {
        capture_ = std::make_unique<bench::MonitorCapture>(options_.source, options_.rate, options_.frames_per_read);
        pointer_ = std::make_unique<bench::XPointer>();
        started_ns_ = steadyNowNs();
        program_ = fork();
        if (program_ == 0) {
            execl(options_.program.c_str(), options_.program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (program_ < 0) throw std::runtime_error("cannot start the program");
        const auto limit = std::chrono::steady_clock::now() + window_wait;
        while (!(origin_ = pointer_->findWindow(window_title, window_width, window_height))) {
            if (std::chrono::steady_clock::now() > limit) throw std::runtime_error("the window did not appear");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        window_ns_ = steadyNowNs();
    }

    bench::ClickInstants press(bench::ScreenPoint at) {
        return pointer_->clickAt(origin_->x + at.x, origin_->y + at.y);
    }

    // Waits until the playback started by the last press is over, or the cap.
    void waitForPlaybackEnd(std::int64_t pressed_ns) {
        const std::size_t press_frame = capture_->frameCount();
        const auto cap_ns = static_cast<std::int64_t>(options_.cap_s * ms_per_s * ns_per_ms);
        const auto quiet_frames = static_cast<std::size_t>(playback_over_s * options_.rate);
        while (steadyNowNs() - pressed_ns < cap_ns) {
            std::this_thread::sleep_for(poll);
            const auto samples = capture_->snapshot();
            std::size_t last_sound = 0;
            for (std::size_t i = samples.size(); i-- > press_frame;)
                if (std::fabs(samples[i]) > audible) {
                    last_sound = i;
                    break;
                }
            if (last_sound > 0 && samples.size() - last_sound > quiet_frames) return;
        }
    }

    Question ask(const std::string& kind, std::int64_t at_ns) {
        sleepUntil(at_ns);
        Question question{kind, press(question_button), 0};
        if (options_.scenario == "pause" && questions_.empty()) pauseServer(question.asked.press_ns + pause_after_press_ns);
        waitForPlaybackEnd(question.asked.press_ns);
        question.ended_ns = press(stop_button).press_ns;
        questions_.push_back(question);
        return question;
    }

    void pauseServer(std::int64_t at_ns) {
        sleepUntil(at_ns);
        pause_.from_ns = steadyNowNs();
        for (pid_t pid : options_.pause_pids) kill(pid, SIGSTOP);
        std::this_thread::sleep_for(pause_length);
        for (pid_t pid : options_.pause_pids) kill(pid, SIGCONT);
        pause_.to_ns = steadyNowNs();
    }

    void quit() {
        sleepUntil(questions_.back().ended_ns + quit_after_stop_ns);
        press(quit_button);
        const auto limit = std::chrono::steady_clock::now() + exit_wait;
        int status = 0;
        while (waitpid(program_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                kill(program_, SIGKILL);
                waitpid(program_, &status, 0);
                std::fprintf(stderr, "the program did not end after quit; killed\n");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(tail_after_exit);
    }

    void run() {
        startProgram();
        const Question first = ask("1 s after start", started_ns_ + first_press_after_start_ns);
        if (options_.scenario == "presses") {
            const Question second = ask("next question, 1 s after STOP", first.ended_ns + next_question_after_stop_ns);
            ask("after 8 s of silence", second.ended_ns + give_up_signal_ns + silence_before_third_ns);
        }
        quit();
        samples_ = capture_->stop();
        reads_ = capture_->reads();
        if (!options_.keep.empty()) keep();
        analyse();
    }

    void keep() const {
        std::ofstream session(options_.keep + "/session.txt");
        session << "start " << started_ns_ << ' ' << window_ns_ << '\n';
        session << "pause " << pause_.from_ns << ' ' << pause_.to_ns << '\n';
        for (const auto& question : questions_)
            session << "question " << question.asked.press_ns << ' ' << question.asked.release_ns << ' '
                    << question.ended_ns << ' ' << question.kind << '\n';
        for (const auto& read : reads_)
            session << "read " << read.steady_ns << ' ' << read.frames << ' ' << read.latency_us << '\n';
        std::ofstream raw(options_.keep + "/samples.f32", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(samples_.data()), static_cast<std::streamsize>(samples_.size() * sizeof(float)));
    }

    // Reads what keep() wrote, to analyse it again.
    void load() {
        std::ifstream session(options_.keep + "/session.txt");
        std::string word;
        while (session >> word) {
            if (word == "start") session >> started_ns_ >> window_ns_;
            else if (word == "pause") session >> pause_.from_ns >> pause_.to_ns;
            else if (word == "read") {
                bench::CaptureRead read;
                session >> read.steady_ns >> read.frames >> read.latency_us;
                reads_.push_back(read);
            } else if (word == "question") {
                Question question;
                session >> question.asked.press_ns >> question.asked.release_ns >> question.ended_ns;
                std::getline(session >> std::ws, question.kind);
                questions_.push_back(question);
            }
        }
        std::ifstream raw(options_.keep + "/samples.f32", std::ios::binary | std::ios::ate);
        samples_.resize(static_cast<std::size_t>(raw.tellg()) / sizeof(float));
        raw.seekg(0);
        raw.read(reinterpret_cast<char*>(samples_.data()), static_cast<std::streamsize>(samples_.size() * sizeof(float)));
        if (reads_.empty() || questions_.empty() || !raw) throw std::runtime_error("nothing kept in " + options_.keep);
    }

private:
    double msOfFrame(double frame) const { return sample_clock_->steadyNsOf(frame) / ns_per_ms; }
    double frameOf(std::int64_t steady_ns) const { return sample_clock_->frameAt(static_cast<double>(steady_ns)); }

public:
    void analyse() {
        const auto templates = bench::loadTemplates(options_.templates);
        if (!templates || templates->rate != options_.rate)
            throw std::runtime_error("no templates at this rate in " + options_.templates);
        sample_clock_ = std::make_unique<bench::SampleClock>(reads_, options_.rate);
        std::printf("recording: %zu reads of %d frames; a read's instant within +-%.2f ms of its window's; "
                    "%zu steps (samples lost)\n",
                    reads_.size(), options_.frames_per_read, sample_clock_->spreadNs() / ns_per_ms,
                    sample_clock_->steps());
        std::printf("window shown %.0f ms after start\n", (window_ns_ - started_ns_) / ns_per_ms);
        std::ofstream clicks_out;
        if (!options_.clicks_out.empty()) clicks_out.open(options_.clicks_out, std::ios::app);
        for (const auto& question : questions_) {
            const auto from = static_cast<std::size_t>(std::max(0.0, frameOf(question.asked.press_ns)));
            const auto to = static_cast<std::size_t>(std::max(0.0, frameOf(question.ended_ns)));
            const auto found = bench::detectClicks(samples_, from, to, *templates);
            std::vector<bench::HeardClick> heard;
            std::size_t other_sounds = 0;
            double last_other = -1e300;
            for (const auto& click : found) {
                if (click.match >= bench::click_match) {
                    heard.push_back({msOfFrame(click.onset), click.note});
                } else {
                    // Triggers on one sound follow each other closely: counted once.
                    if (msOfFrame(click.onset) - last_other > other_sound_gap_ms) ++other_sounds;
                    last_other = msOfFrame(click.onset);
                }
            }
            const bool paused = pause_.from_ns != 0 && &question == &questions_.front();
            std::vector<bench::HeardClick> metre_clicks = heard;
            if (paused) {
                metre_clicks.clear();
                for (const auto& click : heard)
                    if (click.onset_ms < pause_.from_ns / ns_per_ms) metre_clicks.push_back(click);
            }
            const auto fit = bench::fitTrailingMetre(metre_clicks);
            if (!fit) {
                std::printf("%-30s %zu clicks, no metre fits them:", question.kind.c_str(), heard.size());
                for (const auto& click : heard) std::printf(" %.1f/%d", click.onset_ms - heard.front().onset_ms, click.note);
                std::printf("\n");
                continue;
            }
            auto first = heard.begin() + static_cast<std::ptrdiff_t>(fit->first);
            // Cycles repeat, so the fit may have begun a cycle late: earlier clicks on the same grid
            // belong to this playback too, even when one of them (its first note) went unheard.
            const std::size_t cycles_back = cyclesBefore(heard, fit->fit, first->onset_ms);
            const double cycle_ms = cycleUnits(fit->fit.metre) * static_cast<double>(fit->fit.unit_ms);
            const double first_due_ms =
                first->onset_ms - fit->fit.errors_ms.front() -
                bench::playbackSchedule(fit->fit.metre)[fit->fit.first_slot].units * static_cast<double>(fit->fit.unit_ms) -
                cycles_back * cycle_ms;
            bool first_heard = fit->fit.first_slot == 0;
            if (cycles_back > 0) {
                first_heard = false;
                for (auto click = heard.begin(); click != first; ++click)
                    if (std::fabs(click->onset_ms - first_due_ms) <= bench::on_grid_ms) first = click, first_heard = true;
                if (!first_heard)
                    first = std::find_if(heard.begin(), heard.end(),
                                         [&](const bench::HeardClick& c) { return c.onset_ms > first_due_ms - bench::on_grid_ms; });
            }
            const double press_ms = question.asked.press_ns / ns_per_ms;
            const double release_ms = question.asked.release_ns / ns_per_ms;
            if (first_heard)
                std::printf("%-30s press->first click %7.1f ms (release->first %7.1f ms)\n", question.kind.c_str(),
                            first->onset_ms - press_ms, first->onset_ms - release_ms);
            else
                std::printf("%-30s press->first click's due place on the grid %7.1f ms (release-> %7.1f ms); "
                            "the first click itself not heard apart from other sounds\n",
                            question.kind.c_str(), first_due_ms - press_ms, first_due_ms - release_ms);
            const std::size_t stale = static_cast<std::size_t>(first - heard.begin());
            if (options_.verbose) {
                std::printf("    clicks (ms after the press/note/match):");
                for (const auto& click : found)
                    std::printf(" %.1f/%d/%.3f", msOfFrame(click.onset) - press_ms, click.note, click.match);
                std::printf("\n");
            }
            if (cycles_back > 0 || fit->fit.first_slot > 0)
                std::printf("    the fit below starts %zu cycles and %zu notes in (the notes before it unheard or off "
                            "its grid)\n",
                            cycles_back, fit->fit.first_slot);
            if (stale > 0)
                std::printf("    heard after the press before it: %zu clicks of the earlier playback, the last %.0f ms "
                            "after the press\n",
                            stale, (first - 1)->onset_ms - press_ms);
            if (other_sounds > 0)
                std::printf("    %zu other sounds between the press and STOP (the give-up signal's notes)\n", other_sounds);
            const std::vector<bench::HeardClick> own(first, heard.end());
            if (paused) {
                // The clicks before the pause may not tell metres apart that begin alike: the
                // one that also explains the clicks after it is taken.
                std::vector<bench::HeardClick> before;
                for (const auto& click : own)
                    if (click.onset_ms < pause_.from_ns / ns_per_ms) before.push_back(click);
                std::optional<bench::MetreFit> chosen;
                std::optional<Spread> chosen_spread;
                for (const auto& candidate : bench::fitMetres(before)) {
                    const auto spread = reportPause(own, candidate, false);
                    if (spread && better(*spread, chosen_spread)) chosen = candidate, chosen_spread = spread;
                }
                reportPause(own, chosen.value_or(fit->fit), true);
            }
            else reportFit(fit->fit);
        }
    }

private:
    static std::size_t cycleUnits(int metre) {
        const auto schedule = bench::playbackSchedule(metre);
        return static_cast<std::size_t>(schedule[(schedule.size() - 1) / rhythm::cycles].units);
    }

    // How many whole cycles before `from_ms` hold at least one click on the fit's grid.
    static std::size_t cyclesBefore(const std::vector<bench::HeardClick>& heard, const bench::MetreFit& fit,
                                    double from_ms) {
        const auto schedule = bench::playbackSchedule(fit.metre);
        const std::size_t per_cycle = (schedule.size() - 1) / rhythm::cycles;
        const double cycle_ms = cycleUnits(fit.metre) * static_cast<double>(fit.unit_ms);
        const double grid =
            from_ms - fit.errors_ms.front() - schedule[fit.first_slot].units * static_cast<double>(fit.unit_ms);
        std::size_t back = 0;
        while (back + 1 < static_cast<std::size_t>(rhythm::cycles)) {
            const double start = grid - (back + 1) * cycle_ms;
            bool any = false;
            for (std::size_t k = 0; k < per_cycle && !any; ++k)
                for (const auto& click : heard)
                    if (click.note == schedule[k].note &&
                        std::fabs(click.onset_ms - start - schedule[k].units * fit.unit_ms) <= bench::on_grid_ms)
                        any = true;
            if (!any) break;
            ++back;
        }
        return back;
    }

    void reportFit(const bench::MetreFit& fit) const {
        std::printf("    metre %2d u=%4d ms  clicks %3zu%s  |error| median %.3f max %.3f ms  first %+.3f ms  "
                    "drift %+.3f ms/10 s\n",
                    fit.metre, fit.unit_ms, fit.clicks, fit.complete ? " (whole)" : "", fit.median_abs_ms,
                    fit.max_abs_ms, fit.first_error_ms, fit.drift_ms_per_10s);
        if (!options_.verbose) return;
        std::printf("    errors, ms:");
        for (double error : fit.errors_ms) std::printf(" %+.3f", error);
        std::printf("\n");
    }

    // Each click of the paused playback against the grid the clicks before the pause set. A
    // click after the pause is either the next note in order (nothing dropped, maybe late) or the
    // note of its pitch due nearest to it (notes due in the pause dropped): whichever leaves the
    // clicks after the pause the more evenly placed is reported.
    // Returns how evenly the clicks after the pause lie on the reading taken (the smaller, the
    // better this metre explains them); prints the clicks when `print`.
    struct Spread {
        double width = 0;     // of the errors of the clicks after the pause
        double mean_abs = 0;  // of the same errors
    };

    // Prefers the evener reading; of readings as even (a metre of equal notes reads alike at any
    // shift), the one that puts the clicks nearest their notes.
    static bool better(const Spread& candidate, const std::optional<Spread>& best) {
        constexpr double as_even_ms = 1.0;
        if (!best) return true;
        if (candidate.width < best->width - as_even_ms) return true;
        return candidate.width <= best->width + as_even_ms && candidate.mean_abs < best->mean_abs;
    }

    std::optional<Spread> reportPause(const std::vector<bench::HeardClick>& heard, const bench::MetreFit& fit,
                                      bool print) const {
        const double pause_from = pause_.from_ns / ns_per_ms, pause_to = pause_.to_ns / ns_per_ms;
        const auto schedule = bench::playbackSchedule(fit.metre);
        // heard.front() is note first_slot of the playback.
        const double grid = heard.front().onset_ms - schedule[fit.first_slot].units * static_cast<double>(fit.unit_ms);
        auto dueOf = [&](std::size_t slot) { return grid + schedule[slot].units * static_cast<double>(fit.unit_ms); };
        std::vector<double> raw_before;
        for (std::size_t k = 0; k < heard.size() && heard[k].onset_ms < pause_from; ++k)
            raw_before.push_back(heard[k].onset_ms - dueOf(k + fit.first_slot));
        std::sort(raw_before.begin(), raw_before.end());
        const double offset = raw_before.empty() ? 0 : raw_before[raw_before.size() / 2];

        // Candidate readings of the clicks after the pause: the notes in order, `shift` slots on
        // (shift > 0: that many notes were not heard), or each the nearest note of its pitch.
        constexpr int nearest_reading = 1000;
        constexpr int widest_shift = 4;
        auto slotOf = [&](std::size_t k, int reading) -> std::optional<std::size_t> {
            if (reading == nearest_reading) {
                std::optional<std::size_t> best;
                for (std::size_t j = 0; j < schedule.size(); ++j)
                    if (schedule[j].note == heard[k].note &&
                        (!best || std::fabs(heard[k].onset_ms - offset - dueOf(j)) <
                                      std::fabs(heard[k].onset_ms - offset - dueOf(*best))))
                        best = j;
                return best;
            }
            const auto slot = static_cast<std::ptrdiff_t>(k + fit.first_slot) + (heard[k].onset_ms < pause_from ? 0 : reading);
            if (slot < 0 || static_cast<std::size_t>(slot) >= schedule.size() ||
                schedule[static_cast<std::size_t>(slot)].note != heard[k].note)
                return std::nullopt;
            return static_cast<std::size_t>(slot);
        };
        // Spread of the errors of the clicks heard a second or more after the pause.
        // A reading must keep the clicks in the order of their notes.
        auto spreadAfter = [&](int reading) -> std::optional<Spread> {
            double low = 1e300, high = -1e300, sum_abs = 0;
            std::size_t count = 0;
            std::optional<std::size_t> previous;
            for (std::size_t k = 0; k < heard.size(); ++k) {
                const auto slot = slotOf(k, reading);
                if (!slot || (previous && *slot <= *previous)) return std::nullopt;
                previous = slot;
                if (heard[k].onset_ms < pause_to + ms_per_s) continue;
                const double error = heard[k].onset_ms - offset - dueOf(*slot);
                low = std::min(low, error), high = std::max(high, error);
                sum_abs += std::fabs(error);
                ++count;
            }
            return Spread{high - low, count ? sum_abs / count : 0.0};
        };
        int reading = nearest_reading;
        auto best = spreadAfter(nearest_reading);
        for (int shift : {0, 1, -1, 2, -2, 3, -3, widest_shift, -widest_shift}) {
            const auto spread = spreadAfter(shift);
            if (spread && better(*spread, best)) best = spread, reading = shift;
        }
        if (!print) return best;
        if (!best) {
            std::printf("    metre %2d u=%4d ms; no reading of the clicks after the pause matches their pitches\n",
                        fit.metre, fit.unit_ms);
            return best;
        }
        std::printf("    metre %2d u=%4d ms; the server stopped for %.0f ms, %.0f ms after the first click; "
                    "clicks after it read as ",
                    fit.metre, fit.unit_ms, pause_to - pause_from, pause_from - heard.front().onset_ms);
        if (reading == nearest_reading) std::printf("the nearest notes of their pitch\n");
        else std::printf("the notes in order, %d on (%d not heard)\n", reading, reading);
        std::printf("    click due at (ms from the pause's start) -> error ms, note\n");
        double worst_after = 0;
        std::size_t after_count = 0, slots_heard = 0, last_slot = 0;
        for (std::size_t k = 0; k < heard.size(); ++k) {
            const std::size_t slot = slotOf(k, reading).value_or(0);
            const double due = dueOf(slot) + offset;
            const double error = heard[k].onset_ms - due;
            if (due > pause_to) {
                worst_after = std::max(worst_after, std::fabs(error));
                ++after_count;
            }
            ++slots_heard;
            last_slot = slot;
            if (due >= pause_from - ms_per_s && due <= pause_to + 3 * ms_per_s)
                std::printf("      %+8.1f -> %+8.3f  %d%s\n", due - pause_from, error, heard[k].note,
                            due >= pause_from && due <= pause_to ? "  (due during the pause)" : "");
        }
        std::printf("    clicks due after the pause: %zu, worst |error| %.3f ms; notes missing up to the last "
                    "heard: %zu\n",
                    after_count, worst_after, last_slot + 1 - std::min(last_slot + 1, slots_heard));
        return best;
    }

    Options options_;
    std::unique_ptr<bench::MonitorCapture> capture_;
    std::unique_ptr<bench::XPointer> pointer_;
    std::vector<bench::CaptureRead> reads_;
    pid_t program_ = -1;
    std::int64_t started_ns_ = 0;
    std::int64_t window_ns_ = 0;
    std::optional<bench::ScreenPoint> origin_;
    std::vector<Question> questions_;
    Pause pause_;
    std::vector<float> samples_;
    std::unique_ptr<bench::SampleClock> sample_clock_;
};

}  // namespace

int main(int argc, char** argv) try {
    const Options options = parse(argc, argv);
    Session session(options);
    if (options.analyse_only) {
        session.load();
        session.analyse();
    } else {
        session.run();
    }
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "sound_at_press: %s\n", error.what());
    return 1;
}
