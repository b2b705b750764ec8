#include "exercise/exercise_choice.h"

#include "exercise/exercise_file.h"

namespace battues {

ExerciseChoice chooseExercise(const std::vector<std::filesystem::path>& files) {
    ExerciseChoice choice;
    if (files.empty()) return choice;
    if (files.size() > 1) {
        choice.error = "Le programme ouvre un seul fichier d'exercice à la fois ; il en a reçu " +
                       std::to_string(files.size()) + ".";
        return choice;
    }
    ExerciseFileReading reading = readExerciseFile(files.front());
    if (!reading.ok()) {
        choice.error = std::move(reading.message);
        return choice;
    }
    choice.settings = std::move(reading.settings);
    return choice;
}

}  // namespace battues
