#pragma once
// One exercise setup for every front end: the setup value names what the exercise asks and
// what it runs on; startExercise() builds the exercise from it, and the window that shows it
// (Qt, Win32, a web page) attaches itself as its view, then runs exerciseStart().

#include <filesystem>
#include <memory>

#include "common/clock.h"
#include "common/locale_format.h"
#include "exercise/attached_view.h"
#include "exercise/exercise.h"
#include "exercise/exercise_settings.h"
#include "midi/tmidi.h"

namespace battues {

struct ExerciseSetup {
    ExerciseSettings settings;
    // The MIDI output, opened before any window so that its "no instrument" box comes first.
    TMidi& midi;
    Clock& clock;
    const LocaleFormat& locale;
    std::filesystem::path results_file;
};

// The built exercise and the place its window attaches to.
class ExerciseSession {
public:
    explicit ExerciseSession(ExerciseSetup setup);
    ExerciseSession(const ExerciseSession&) = delete;
    ExerciseSession& operator=(const ExerciseSession&) = delete;

    Exercise& exercise() { return exercise_; }
    const Exercise& exercise() const { return exercise_; }
    const ExerciseSettings& settings() const { return exercise_.settings(); }
    Clock& clock() { return clock_; }

    // The window that shows the exercise from now on; one at a time.
    void attach(ExerciseView& window) { view_.attach(window); }
    // The window is going: what the exercise still drives goes nowhere.
    void detach() { view_.detach(); }

private:
    AttachedView view_;
    Clock& clock_;
    Exercise exercise_;
};

// Builds the exercise that `setup` describes, its window not attached yet.
std::unique_ptr<ExerciseSession> startExercise(ExerciseSetup setup);

}  // namespace battues
