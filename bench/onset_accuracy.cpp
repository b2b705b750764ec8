// Onset accuracy and first-sound delay of the real sound path: the rhythm player, TMidi, the
// FluidSynth port and the system clock, recorded from the sound server's monitor.
// Run it through bench/onset_accuracy.sh (a private PulseAudio with a null sink at 50 kHz).
//
//   onset_accuracy [--source NAME] [--rate HZ]
//
// Prints, for metre 3 at mark 120 and metre 30 at mark 208, every click's onset error against
// its schedule (less the fixed latency of the path): median, 99th percentile, maximum and the
// drift from first to last click (and for metre 1 on metre 30's grid, a check of the detector);
// then the delay from the call to the first sound of a click and
// of bravo once the output has stopped for silence, and of a click while it runs.

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/monitor_capture.h"
#include "bench/onset_analysis.h"
#include "common/system_clock.h"
#include "midi/fluidsynth_port.h"
#include "midi/tmidi.h"
#include "rhythm/rhythm_player.h"

namespace {

using namespace battues;
using Clock = std::chrono::steady_clock;

constexpr int default_rate = 50000;
constexpr const char* default_source = "battues_null.monitor";
constexpr double ms_per_minute = 60000.0;
constexpr int settle_ms = 500;
constexpr int gap_ms = 1000;
constexpr auto idle_poll = std::chrono::milliseconds(100);
constexpr auto idle_wait_limit = std::chrono::seconds(15);
// Where the first sound of a run is looked for after its call, and around later clicks.
constexpr double first_search_ms = 400;
constexpr double search_before_ms = 8;
constexpr double search_after_ms = 15;
constexpr double baseline_ms = 10;

// One stretch of notes played under one heading.
struct Run {
    std::string name;
    Clock::time_point call;                // when the player or the signal was called
    std::vector<Clock::time_point> notes;  // the schedule stamp of every note on
    bool timed = true;                     // whether onset errors are reported (not for bravo,
                                           // whose 50 ms notes overlap), or only the delay
};

// Forwards everything to the real port and keeps the stamp of every note on.
class ScheduleLog final : public MidiPort {
public:
    explicit ScheduleLog(MidiPort& port) : port_(port) {}
    int countOutputDevices() override { return port_.countOutputDevices(); }
    MidiResult open(MidiHandle& handle) override { return port_.open(handle); }
    MidiResult close(MidiHandle handle) override { return port_.close(handle); }
    TimelinePoint lastSoundingTime() const override { return port_.lastSoundingTime(); }
    MidiResult send(MidiHandle handle, std::uint32_t message, TimelinePoint when) override {
        const bool note_on = (message & 0xF0) == midi_numbers::note_on_status && ((message >> 16) & 0x7F) > 0;
        if (note_on && !runs.empty()) runs.back().notes.push_back(when);
        return port_.send(handle, message, when);
    }
    void begin(std::string name, bool timed = true) {
        runs.push_back({std::move(name), Clock::now(), {}, timed});
    }
    std::vector<Run> runs;

private:
    MidiPort& port_;
};

bool waitForIdleStop(const FluidSynthPort& port) {
    const auto limit = Clock::now() + idle_wait_limit;
    while (port.outputRunning()) {
        if (Clock::now() > limit) return false;
        std::this_thread::sleep_for(idle_poll);
    }
    return true;
}

std::optional<std::size_t> firstSound(const Run& run, const std::vector<float>& samples,
                                      Clock::time_point start, int rate) {
    const double per_ms = rate / 1000.0;
    const double call = std::chrono::duration<double, std::milli>(run.call - start).count() * per_ms;
    const auto from = static_cast<std::size_t>(std::max(0.0, call));
    return bench::findOnset(samples, from, from + static_cast<std::size_t>(first_search_ms * per_ms),
                            static_cast<std::size_t>(baseline_ms * per_ms));
}

void report(const Run& run, const std::vector<float>& samples, Clock::time_point start, int rate,
            bool verbose) {
    const double per_ms = rate / 1000.0;
    auto sampleAt = [&](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - start).count() * per_ms;
    };
    if (run.notes.empty()) return;
    const auto first = firstSound(run, samples, start, rate);
    if (!first) {
        std::printf("%-32s no sound found\n", run.name.c_str());
        return;
    }
    const double offset = static_cast<double>(*first) - sampleAt(run.notes.front());
    std::vector<double> errors;
    for (std::size_t k = 0; k < run.notes.size(); ++k) {
        const double expected = sampleAt(run.notes[k]) + offset;
        const auto from = static_cast<std::size_t>(std::max(0.0, expected - search_before_ms * per_ms));
        const auto to = from + static_cast<std::size_t>((search_before_ms + search_after_ms) * per_ms);
        const auto onset = bench::findOnset(samples, from, to, static_cast<std::size_t>(baseline_ms * per_ms));
        if (onset) errors.push_back((static_cast<double>(*onset) - sampleAt(run.notes[k])) / per_ms);
    }
    if (verbose) {
        for (double error : errors) std::printf("%.2f ", error - errors.front());
        std::printf("\n");
    }
    const auto summary = bench::summarise(errors);
    const double delay_ms = static_cast<double>(*first) / per_ms -
                            std::chrono::duration<double, std::milli>(run.call - start).count();
    if (!run.timed || run.notes.size() < 2) {
        std::printf("%-32s call->first sound %.1f ms\n", run.name.c_str(), delay_ms);
        return;
    }
    std::printf("%-32s clicks %2zu/%2zu  median %.3f  p99 %.3f  max %.3f  drift %+.3f ms  "
                "call->first sound %.1f ms\n",
                run.name.c_str(), summary.count, run.notes.size(), summary.median_abs_ms,
                summary.p99_abs_ms, summary.max_abs_ms, summary.drift_ms, delay_ms);
}

}  // namespace

int main(int argc, char** argv) {
    std::string source = default_source;
    int rate = default_rate;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--verbose") verbose = true;
        if (i + 1 >= argc) break;
        if (option == "--source") source = argv[i + 1];
        else if (option == "--rate") rate = std::stoi(argv[i + 1]);
        else continue;
        ++i;
    }

    bench::MonitorCapture capture(source, rate);
    FluidSynthPort port;
    ScheduleLog log(port);
    SystemClock clock;
    TMidi midi(log, clock, [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); });
    if (midi.sortie == 0) return 1;
    std::printf("driver %s, latency %lld ms\n", port.driverName().c_str(),
                static_cast<long long>(FluidSynthPort::latency.count()));
    clock.sleep(settle_ms);

    // The stop flag and the question number a playback shares with the exercise.
    struct {
        bool arret = false;
        std::int32_t nbquestions = 0;
    } record;
    RhythmPlayer player(midi, clock, [](const std::string&) {}, [] {});
    const CurrentMetre metre3{"1312", ms_per_minute / 120 / 3};    // mark 120, third unit: u = 150
    const CurrentMetre metre30{"31313131", ms_per_minute / 208};   // mark 208, beat unit: u = 259
    log.begin("metre 3 at mark 120 (u=150)");
    player.Audition(metre3, record.arret, record.nbquestions);
    clock.sleep(gap_ms);
    log.begin("metre 30 at mark 208 (u=259)");
    player.Audition(metre30, record.arret, record.nbquestions);
    // The same 259 ms grid with the high note only: the onset detector is exact on it, so this
    // tells the sound path's timing apart from the detector's bias on the low notes' tails.
    clock.sleep(gap_ms);
    const CurrentMetre metre1{"11", ms_per_minute / 208};
    log.begin("metre 1 at mark 208 (u=259)");
    player.Audition(metre1, record.arret, record.nbquestions);

    if (!waitForIdleStop(port)) std::fprintf(stderr, "the output did not stop for silence\n");
    clock.sleep(settle_ms);
    log.begin("click, output stopped");
    midi.joue(rhythm::cycle_accent_note, rhythm::click_ms);
    clock.sleep(gap_ms);
    log.begin("click, output running");
    midi.joue(rhythm::cycle_accent_note, rhythm::click_ms);
    clock.sleep(gap_ms);
    if (!waitForIdleStop(port)) std::fprintf(stderr, "the output did not stop for silence\n");
    clock.sleep(settle_ms);
    log.begin("bravo, output stopped", false);
    midi.bravo();
    clock.sleep(gap_ms);
    midi.ferme();

    const auto samples = capture.stop();
    for (const auto& run : log.runs) report(run, samples, capture.startTime(), rate, verbose);
    return 0;
}
