#pragma once
// What one line of the results file records of an exercise: its counters, its total answer
// time and its grade, as the score record held them when the pupil quit.

#include <cstdint>

namespace battues {

// The grade before any has been computed.
inline constexpr double no_grade_yet = 21.0;

struct ExerciseTotals {
    std::int32_t nbquestions = 0;  // questions asked, an open one included
    std::int32_t nbjustes = 0;     // right answers
    std::int32_t nbfausses = 0;    // wrong presses
    std::int32_t nbabandons = 0;   // questions given up
    double reflexion = 0;          // total answer time of the closed questions, seconds
    double moyenne = 0;            // grade out of 20; 21 when none was computed yet
};

}  // namespace battues
