#pragma once
// Number texts shared by the scoreboard and the results line.

#include <cstddef>
#include <cstdint>
#include <string>

namespace battues {

// Plain decimal digits, a minus sign when negative, no leading zeros, no grouping.
std::string wholeText(std::int64_t value);

// The value rounded to 15 significant digits, written without exponent, trailing zeros after
// the separator dropped, no separator at all for a whole value; `separator` is the decimal
// separator (UTF-8). Infinite and NaN values give "INF" and "NAN".
std::string realText(double value, const std::string& separator);

// The first `characters` characters of a UTF-8 text, without rounding; a shorter text is whole.
std::string firstCharacters(const std::string& text, std::size_t characters);

// Cut lengths of the two real texts the pupil sees.
inline constexpr std::size_t grade_text_length = 5;
inline constexpr std::size_t average_text_length = 4;

}  // namespace battues

namespace battues {

// The grade as the pupil sees it: its real text cut to 5 characters ("6,666").
std::string gradeText(double grade, const std::string& separator);
// An average answer time as the pupil sees it: its real text cut to 4 characters ("12,2").
std::string averageText(double seconds, const std::string& separator);

}  // namespace battues
