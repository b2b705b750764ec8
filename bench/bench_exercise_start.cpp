// How long the exercise start takes with the real clock: the scoreboard, the buttons and the
// question order drawn from a freshly seeded generator. Goal: under 1 ms.
//   build/bench/bench_exercise_start [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/locale_format.h"
#include "common/system_clock.h"
#include "exercise/exercise.h"
#include "midi/midi_port.h"

namespace {

using namespace battues;

// A window that draws nothing and has no messages to process.
class SilentView final : public ExerciseView {
public:
    void setCaption(Caption, const std::string&) override {}
    void setButtonVisible(ExerciseButton, bool) override {}
    void enableButton(ExerciseButton) override {}
    void setHighlightVisible(bool) override {}
    void setHighlightLeft(int) override {}
    void setHighlightTop(int) override {}
    void setHighlightHeight(int) override {}
    void setHighlightWidth(int) override {}
    int boardLeft() const override { return 10; }
    int boardTop() const override { return 17; }
    void processMessages() override {}
    void showError(const std::string&) override {}
    void closeWindow() override {}
};

// A port with one device, where every call succeeds at once and nothing is sent, so neither a
// driver's delay nor a port failure enters the times.
class NoPort final : public MidiPort {
public:
    int countOutputDevices() override { return 1; }
    MidiResult open(MidiHandle& handle) override {
        handle = 1;
        return midi_ok;
    }
    MidiResult send(MidiHandle, std::uint32_t, TimelinePoint) override { return midi_ok; }
    MidiResult close(MidiHandle) override { return midi_ok; }
    TimelinePoint lastSoundingTime() const override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    SystemClock clock;
    NoPort port;
    TMidi midi(port, clock, nullptr);
    SilentView view;
    const FrenchLocaleFormat locale;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        // A new exercise for each run, so none is started twice; it is built before the clock is
        // read, so its construction is not counted. The view, port, clock and midi object are
        // shared by all the runs.
        Exercise exercise(view, midi, clock, locale, "/nonexistent");
        const auto start = std::chrono::steady_clock::now();
        exercise.exerciseStart();
        // Read before the result is stored, so the vector's growth stays out of the measure.
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    // The figures below are read by position and need ascending order. With 200 runs the median is
    // ms[100], the 95th percentile ms[190], as 200 * 95 / 100 is 190, and the maximum ms[199].
    std::sort(ms.begin(), ms.end());
    std::printf("exercise start over %d runs: median %.2f ms, min %.2f ms, 95th %.2f ms, max %.2f ms\n",
                runs, ms[ms.size() / 2], ms.front(), ms[ms.size() * 95 / 100], ms.back());
    return 0;
}
