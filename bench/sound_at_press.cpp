// What a pupil hears after pressing: the real program, started here and pressed through its
// window (XTest, under Xvfb), recorded from the sound server's sink monitor in this process, so
// that the presses and the recording's samples stand on one clock (the steady clock).
//
//   sound_at_press --program build/battues --templates t.bin [--scenario presses|pause]
//                  [--source battues_null.monitor] [--rate 48000] [--cap-s 20]
//                  [--pause-pids PID,PID] [--frames-per-read 128] [--clicks-out FILE]
//                  [--keep DIR]      (the recording and the presses, kept)
//   sound_at_press --analyse DIR --templates DIR/templates.bin [--rate 48000] [--verbose]
//                  [--tempos LOW,HIGH] [--grid-in-samples]
//                  (analyses them again; --verbose: every click's error; --tempos: the
//                  questions were drawn within a teacher's exercise's range of marks;
//                  --grid-in-samples: the notes were placed on the sink's clock, as a
//                  browser's audio context places them, and are counted in its samples)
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

#include "bench/monitor_capture.h"
#include "bench/press_analysis.h"
#include "bench/press_record.h"
#include "bench/x_pointer.h"
#include "rhythm/tempo_range.h"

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
    std::optional<TempoRange> tempo;
    bool grid_in_samples = false;
};

// "LOW,HIGH": two marks, as an exercise file's tempo range, holding one of the program's marks.
TempoRange parseTempoRange(const std::string& text) {
    const auto comma = text.find(',');
    std::size_t low_end = 0, high_end = 0;
    TempoRange range;
    try {
        if (comma == std::string::npos) throw std::invalid_argument(text);
        range.lowest = std::stoi(text.substr(0, comma), &low_end);
        range.highest = std::stoi(text.substr(comma + 1), &high_end);
    } catch (const std::logic_error&) {
        throw std::invalid_argument("--tempos takes two marks, LOW,HIGH: " + text);
    }
    if (low_end != comma || high_end != text.size() - comma - 1)
        throw std::invalid_argument("--tempos takes two whole marks, LOW,HIGH: " + text);
    if (range.lowest < slowest_mark || range.highest > fastest_mark || range.lowest > range.highest)
        throw std::invalid_argument("--tempos: marks from " + std::to_string(slowest_mark) + " to " +
                                    std::to_string(fastest_mark) + ", the lowest first: " + text);
    if (markPositionsWithin(range).empty())
        throw std::invalid_argument("--tempos: the range holds none of the program's marks: " + text);
    return range;
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; i += 2) {
        if (std::string(argv[i]) == "--verbose" || std::string(argv[i]) == "--grid-in-samples") {
            (std::string(argv[i]) == "--verbose" ? options.verbose : options.grid_in_samples) = true;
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
        else if (name == "--tempos") options.tempo = parseTempoRange(value);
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

bench::AnalysisOptions analysisOptions(const Options& options) {
    return {options.rate, options.frames_per_read, options.templates, options.clicks_out, options.verbose,
            options.tempo, options.grid_in_samples};
}

void sleepUntil(std::int64_t steady_ns) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(steady_ns)));
}

class Session {
public:
    explicit Session(const Options& options) : options_(options) {}

    void startProgram() {
        capture_ = std::make_unique<bench::MonitorCapture>(options_.source, options_.rate, options_.frames_per_read);
        bench::waitUntilInStep(*capture_);
        pointer_ = std::make_unique<bench::XPointer>();
        record_.started_ns = steadyNowNs();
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
        record_.window_ns = steadyNowNs();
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

    bench::Question ask(const std::string& kind, std::int64_t at_ns) {
        sleepUntil(at_ns);
        bench::Question question{kind, press(question_button), 0};
        if (options_.scenario == "pause" && record_.questions.empty()) pauseServer(question.asked.press_ns + pause_after_press_ns);
        waitForPlaybackEnd(question.asked.press_ns);
        question.ended_ns = press(stop_button).press_ns;
        record_.questions.push_back(question);
        return question;
    }

    void pauseServer(std::int64_t at_ns) {
        sleepUntil(at_ns);
        record_.pause.from_ns = steadyNowNs();
        for (pid_t pid : options_.pause_pids) kill(pid, SIGSTOP);
        std::this_thread::sleep_for(pause_length);
        for (pid_t pid : options_.pause_pids) kill(pid, SIGCONT);
        record_.pause.to_ns = steadyNowNs();
    }

    void quit() {
        sleepUntil(record_.questions.back().ended_ns + quit_after_stop_ns);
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
        const bench::Question first = ask("1 s after start", record_.started_ns + first_press_after_start_ns);
        if (options_.scenario == "presses") {
            const bench::Question second = ask("next question, 1 s after STOP", first.ended_ns + next_question_after_stop_ns);
            ask("after 8 s of silence", second.ended_ns + give_up_signal_ns + silence_before_third_ns);
        }
        quit();
        record_.samples = capture_->stop();
        record_.reads = capture_->reads();
        if (!options_.keep.empty()) bench::keepRecord(record_, options_.keep);
        bench::analysePresses(record_, analysisOptions(options_));
    }

private:

    Options options_;
    std::unique_ptr<bench::MonitorCapture> capture_;
    std::unique_ptr<bench::XPointer> pointer_;
    pid_t program_ = -1;
    std::optional<bench::ScreenPoint> origin_;
    bench::PressRecord record_;
};

}  // namespace

int main(int argc, char** argv) try {
    const Options options = parse(argc, argv);
    if (options.analyse_only) bench::analysePresses(bench::loadRecord(options.keep), analysisOptions(options));
    else Session(options).run();
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "sound_at_press: %s\n", error.what());
    return 1;
}
