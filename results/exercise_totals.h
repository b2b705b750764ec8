#pragma once
// An exercise's totals: its four counters and its grade. The exercise's score record is one
// (it adds its times and flags), the line writer writes one, the parser reads one back, and the
// teachers' summary keeps one for every exercise line. Std only.

#include <cstdint>
#include <optional>

namespace battues {

// The grade before any has been computed, which the line then records as "21".
inline constexpr double no_grade_yet = 21.0;

struct ExerciseTotals {
    std::int32_t nbquestions = 0;  // questions asked, an open one included
    std::int32_t nbjustes = 0;     // right answers
    std::int32_t nbfausses = 0;    // wrong presses (one question may collect several)
    std::int32_t nbabandons = 0;   // questions given up
    double moyenne = 0;            // grade out of 20; 21 until the first grade

    // The grade, or nothing while none has been computed.
    std::optional<double> grade() const {
        if (moyenne == no_grade_yet) return std::nullopt;
        return moyenne;
    }
};

}  // namespace battues
