#pragma once
// What a screen reader is told of the question cycle: in French and briefly, what a sighted
// pupil reads on the window at that moment (the answer under the board, the grade beside it,
// the question button gone after the last question). Every window presents these same texts,
// through ExerciseView::announce, which the exercise calls only when no metre is sounding
// (exercise/speech_gate.h).

#include <cstdint>
#include <string>

namespace battues {

// A number as it is said aloud: rounded to one decimal, the decimal dropped when it is 0, with
// the locale's separator ("13,3", "20", "6,7"). The screen keeps its own cut texts.
std::string spokenDecimal(double value, const std::string& separator);

// The grade told after each outcome: "Note : 13,3 sur 20" (`grade` out of 20).
std::string gradeSpeech(double grade, const std::string& separator);

// A right answer: "juste : 5 temps 2+3. Note : 20 sur 20". `tail` is the grade's speech, or
// after the last question the exercise's end (exercise/scoreboard_speech.h).
std::string rightAnswerSpeech(const std::string& metre, const std::string& tail);
// A wrong press, the question still open: "faux. Note : 10 sur 20".
std::string wrongAnswerSpeech(const std::string& grade_speech);
// A question given up, with the metre it was: "abandon : 5 temps 2+3. Note : 10 sur 20".
std::string givenUpSpeech(const std::string& metre, const std::string& tail);

// Shown under the board (Label9) once a teacher's exercise has asked its last question, with
// the grade as the scoreboard writes it: "Exercice terminé : 15,5/20". The answer stays
// readable on the board, where its drawing is highlighted, and is told aloud.
std::string exerciseOverCaption(const std::string& grade);

// Told at the quit button (or Ctrl+Q) once the results line is written, just before the
// window closes.
std::string resultsSavedSpeech();
// Told at the quit when no question was asked: nothing is written.
std::string nothingToSaveSpeech();

}  // namespace battues
