#pragma once
// An exercise over a fake window, a recording MIDI port and virtual time.

#include <filesystem>

#include "common/locale_format.h"
#include "exercise/exercise.h"
#include "tests/support/board_cells.h"
#include "tests/support/fake_view.h"
#include "tests/support/recording_port.h"
#include "tests/support/virtual_clock.h"

namespace battues::testing {

struct ExerciseFixture {
    static constexpr const char* unwritable_results = "/proc/battues-unwritable/results.txt";

    // The clock starts at 10:00:00.000 local time; each reading moves it on 1 ms, so that
    // tempo draws taken one after the other differ.
    // By default a results folder that no one, root included, can make: a save fails.
    // `settings`: a teacher's exercise, or the full one.
    explicit ExerciseFixture(std::filesystem::path results = unwritable_results,
                             ExerciseSettings settings = ExerciseSettings::full())
        : clock(36'000'000, 1),
          exercise(view, midi, clock, locale, std::move(results), std::move(settings)) {
        exercise.exerciseStart();
        port.clear();
    }

    // Picture coordinates of the middle of metre m's cell.
    static int cellX(int m) { return cellCentreX(m); }
    static int cellY(int m) { return cellCentreY(m); }
    // Queues a press on cell m for the next message processing (as a press during a sleep).
    void pressLater(int m) {
        view.queue([this, m] { exercise.FormMouseDown(cellX(m), cellY(m)); });
    }
    // Queues the press at virtual time `at_ms`, handled at the message processing after it.
    void pressAt(std::int64_t at_ms, int m) {
        clock.at(at_ms, [this, m] { pressLater(m); });
    }
    void stopAt(std::int64_t at_ms) {
        clock.at(at_ms, [this] { view.queue([this] { exercise.BitBtn3Click(); }); });
    }
    // Asks the next question and gives it up 10 ms in.
    void askAndGiveUp() {
        stopAt(clock.now() + 10);
        exercise.BitBtn1Click();
    }
    // Makes the next question ask metre m (at slot `rang`).
    void nextQuestionIs(int m) { exercise.record().ordre[exercise.record().rang] = m; }

    VirtualClock clock;
    RecordingPort port;
    TMidi midi{port, clock, nullptr};
    FakeView view;
    FrenchLocaleFormat locale;
    Exercise exercise;
};

}  // namespace battues::testing
