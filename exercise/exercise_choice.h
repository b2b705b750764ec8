#pragma once
// Which exercise the program runs, from the files on its command line: none, the full exercise;
// one, the teacher's exercise that file sets (as a double-click on it opens it).

#include <filesystem>
#include <string>
#include <vector>

#include "exercise/exercise_settings.h"

namespace battues {

// The program's exit status when the exercise it was given cannot be used (after its box).
inline constexpr int unusable_exercise_exit_status = 2;

struct ExerciseChoice {
    ExerciseSettings settings = ExerciseSettings::full();
    // Why no exercise can run, in French for a message box; empty when one can.
    std::string error;

    bool ok() const { return error.empty(); }
};

// Reads the exercise file named on the command line, if any; a file that cannot be used, or
// more than one file, gives the error and no exercise.
ExerciseChoice chooseExercise(const std::vector<std::filesystem::path>& files);

}  // namespace battues
