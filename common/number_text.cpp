#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace battues {

std::string wholeText(std::int64_t value) { return std::to_string(value); }

std::string realText(double value, const std::string& separator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

    // Fifteen significant digits in scientific form: d.dddddddddddddde±x (locale independent).
    char buffer[64];
#if defined(__cpp_lib_to_chars)
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string scientific(buffer, result.ptr);
#else
    // A C++ library without floating-point to_chars (the browser build's): its C library's
    // printf rounds exactly too, and in the C locale that the program never leaves.
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    std::string scientific(buffer);
#endif

    std::string text;
    if (scientific.front() == '-') {
        text = "-";
        scientific.erase(0, 1);
    }
    const std::size_t e = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);  // 15 digits
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (digits == "0") return "0";

    // Place the decimal separator: the first digit stands for 10^exponent.
    const int integer_digits = exponent + 1;
    std::string integer_part;
    std::string fraction_part;
    if (integer_digits <= 0) {
        integer_part = "0";
        fraction_part = std::string(static_cast<std::size_t>(-integer_digits), '0') + digits;
    } else if (static_cast<std::size_t>(integer_digits) >= digits.size()) {
        integer_part = digits + std::string(integer_digits - digits.size(), '0');
    } else {
        integer_part = digits.substr(0, integer_digits);
        fraction_part = digits.substr(integer_digits);
    }
    text += integer_part;
    if (!fraction_part.empty()) text += separator + fraction_part;
    return text;
}

std::string firstCharacters(const std::string& text, std::size_t characters) {
    std::size_t position = 0;
    for (std::size_t taken = 0; taken < characters && position < text.size(); ++taken) {
        ++position;  // past the lead byte, then past its continuation bytes
        while (position < text.size() &&
               (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80)
            ++position;
    }
    return text.substr(0, position);
}

}  // namespace battues

namespace battues {

std::string gradeText(double grade, const std::string& separator) {
    return firstCharacters(realText(grade, separator), grade_text_length);
}

std::string averageText(double seconds, const std::string& separator) {
    return firstCharacters(realText(seconds, separator), average_text_length);
}

}  // namespace battues
