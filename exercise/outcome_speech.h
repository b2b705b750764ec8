#pragma once
// What a screen reader is told of the question cycle: in French and briefly, what a sighted
// pupil reads on the window at that moment (the question count, the answer under the board,
// the question button gone after the last question). Every window presents these same texts.

#include <cstdint>
#include <string>

namespace battues {

// A question was asked: "question 3".
std::string newQuestionSpeech(std::int32_t number);
// A right answer: "juste : 5 temps 2+3"; the last question adds that the exercise is over.
std::string rightAnswerSpeech(const std::string& metre, bool exercise_over);
// A wrong press, the question still open: "faux".
std::string wrongAnswerSpeech();
// A question given up, with the metre it was: "abandon : 5 temps 2+3".
std::string givenUpSpeech(const std::string& metre, bool exercise_over);

// Shown under the board (Label9) once a teacher's exercise has asked its last question, with
// the grade as the scoreboard writes it: "Exercice terminé : 15,5/20". The answer stays
// readable on the board, where its drawing is highlighted, and is told aloud.
std::string exerciseOverCaption(const std::string& grade);
// Told after the last question's outcome: "juste : 5 temps 2+3. Exercice terminé, note : 15,5
// sur 20".
std::string withExerciseOver(const std::string& outcome_speech, const std::string& grade);

}  // namespace battues
