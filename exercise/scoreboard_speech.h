#pragma once
// The scoreboard as one spoken sentence: a screen reader cannot read the window's two columns
// of labels in order, and their abbreviations ("moy.", "sec.") are unclear aloud.

#include <string>

#include "exercise/score_record.h"

namespace battues {

// "3 questions, 2 justes, 1 fausse, 0 abandon. Note : 13,3 sur 20. Réflexion moyenne : 8,5
// secondes." Before the first answer: the questions only, and "pas encore de note".
std::string scoreboardSpeech(const ScoreRecord& record, const std::string& separator);

// Told after the last question's outcome: "Exercice terminé. " then the scoreboard's sentence.
std::string exerciseOverSpeech(const ScoreRecord& record, const std::string& separator);

}  // namespace battues
