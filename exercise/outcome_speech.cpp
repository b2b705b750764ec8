// The outcome texts of the question cycle for screen readers.
#include "exercise/outcome_speech.h"

#include <cmath>

#include "common/number_text.h"

namespace battues {

std::string spokenDecimal(double value, const std::string& separator) {
    // Tenths, rounded half up: a pupil hears "13,3", never "13,33".
    const auto tenths = static_cast<std::int64_t>(std::floor(value * 10 + 0.5));
    std::string text = wholeText(tenths / 10);
    if (tenths % 10 != 0) text += separator + wholeText(tenths % 10);
    return text;
}

std::string gradeSpeech(double grade, const std::string& separator) {
    return "Note : " + spokenDecimal(grade, separator) + " sur 20";
}

std::string rightAnswerSpeech(const std::string& metre, const std::string& tail) {
    return "juste : " + metre + ". " + tail;
}

std::string wrongAnswerSpeech(const std::string& grade_speech) { return "faux. " + grade_speech; }

std::string givenUpSpeech(const std::string& metre, const std::string& tail) {
    return "abandon : " + metre + ". " + tail;
}

std::string exerciseOverCaption(const std::string& grade) {
    return "Exercice terminé : " + grade + "/20";
}

std::string resultsSavedSpeech() { return "Résultats enregistrés"; }

std::string nothingToSaveSpeech() { return "Aucune question posée, rien à enregistrer"; }

}  // namespace battues
