#pragma once
// UTF-8 as the results layer meets it: text from files, folder names and locales that may hold
// any bytes. Std only.

#include <cstddef>
#include <string>
#include <string_view>

namespace battues {

inline constexpr char32_t replacement_character = 0xFFFD;

// One step through UTF-8 bytes: the code point at a position and how many bytes it takes. A
// byte that does not begin a well-formed sequence (overlong forms, surrogates and code points
// past Unicode included) is a step of one byte with `wellFormed` false.
struct Utf8Step {
    char32_t code = 0;
    std::size_t length = 1;
    bool wellFormed = false;
};
Utf8Step utf8StepAt(std::string_view bytes, std::size_t at);

// Whether the bytes are well-formed UTF-8.
bool isWellFormedUtf8(std::string_view bytes);

// The bytes as UTF-8, each byte of an ill-formed sequence replaced by U+FFFD.
std::string validUtf8(std::string_view bytes);

// Appends the code point's UTF-8 bytes.
void appendUtf8(std::string& out, char32_t code);

}  // namespace battues
