// The outcome texts of the question cycle for screen readers.
#include "exercise/outcome_speech.h"

#include "common/number_text.h"

namespace battues {

namespace {

// "juste : 5 temps 2+3".
std::string withMetre(const char* word, const std::string& metre, bool exercise_over) {
    std::string speech = std::string(word) + " : " + metre;
    // The question button is gone: a pupil who cannot see it must hear why Space now replays.
    if (exercise_over) speech += ". Exercice terminé";
    return speech;
}

}  // namespace

std::string newQuestionSpeech(std::int32_t number) { return "question " + wholeText(number); }

std::string rightAnswerSpeech(const std::string& metre, bool exercise_over) {
    return withMetre("juste", metre, exercise_over);
}

std::string wrongAnswerSpeech() { return "faux"; }

std::string givenUpSpeech(const std::string& metre, bool exercise_over) {
    return withMetre("abandon", metre, exercise_over);
}

std::string exerciseOverCaption(const std::string& grade) {
    return "Exercice terminé : " + grade + "/20";
}

std::string withExerciseOver(const std::string& outcome_speech, const std::string& grade) {
    return outcome_speech + ". Exercice terminé, note : " + grade + " sur 20";
}

}  // namespace battues
