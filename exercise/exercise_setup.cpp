#include "exercise/exercise_setup.h"

#include <utility>

namespace battues {

ExerciseSession::ExerciseSession(ExerciseSetup setup)
    : clock_(setup.clock),
      exercise_(view_, setup.midi, setup.clock, setup.locale, std::move(setup.results_file),
                std::move(setup.settings)) {}

std::unique_ptr<ExerciseSession> startExercise(ExerciseSetup setup) {
    return std::make_unique<ExerciseSession>(std::move(setup));
}

}  // namespace battues
