#include "exercise/scoreboard_speech.h"

#include "common/number_text.h"
#include "exercise/outcome_speech.h"

namespace battues {

namespace {

// "1 juste", "2 justes", "0 abandon": French takes the singular below 2.
std::string counted(std::int32_t count, const std::string& singular) {
    return wholeText(count) + " " + singular + (count >= 2 ? "s" : "");
}

}  // namespace

std::string scoreboardSpeech(const ScoreRecord& record, const std::string& separator) {
    std::string speech = counted(record.nbquestions, "question");
    if (record.moyenne == no_grade_yet) return speech + ", pas encore de note.";
    speech += ", " + counted(record.nbjustes, "juste") + ", " + counted(record.nbfausses, "fausse") +
              ", " + counted(record.nbabandons, "abandon") + ". " +
              gradeSpeech(record.moyenne, separator) + ".";
    if (record.nbquestions > 0)
        speech += " Réflexion moyenne : " +
                  spokenDecimal(record.reflexion / record.nbquestions, separator) + " secondes.";
    return speech;
}

std::string exerciseOverSpeech(const ScoreRecord& record, const std::string& separator) {
    return "Exercice terminé. " + scoreboardSpeech(record, separator);
}

}  // namespace battues
