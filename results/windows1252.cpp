#include "results/windows1252.h"

#include <array>

#include "results/utf8_text.h"

namespace battues {

namespace {

constexpr char unconvertible_mark = '?';
constexpr unsigned char first_high_control = 0x80;
constexpr unsigned char first_latin1_letter = 0xA0;
constexpr char32_t last_latin1_letter = 0xFF;

// Unicode code points of the bytes 0x80 to 0x9F; 0 where Windows-1252 defines no character.
constexpr std::array<char32_t, 32> high_control_block = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of a code point, or the mark where Windows-1252 has none (the C1 controls U+0080 to
// U+009F included: their bytes mean other characters there).
char byteOf(char32_t code) {
    if (code < first_high_control) return static_cast<char>(code);
    if (code >= first_latin1_letter && code <= last_latin1_letter) return static_cast<char>(code);
    for (std::size_t i = 0; i < high_control_block.size(); ++i)
        if (high_control_block[i] == code && code != 0)
            return static_cast<char>(first_high_control + i);
    return unconvertible_mark;
}

}  // namespace

std::string utf8ToWindows1252(std::string_view utf8) {
    std::string result;
    result.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < first_high_control) {
            result += utf8[i++];
            continue;
        }
        const Utf8Step step = utf8StepAt(utf8, i);
        result += step.wellFormed ? byteOf(step.code) : unconvertible_mark;
        i += step.length;
    }
    return result;
}

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    windows1252AppendUtf8(bytes, out);
    return out;
}

void windows1252AppendUtf8(std::string_view bytes, std::string& out) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < first_high_control) {
            out += c;
        } else if (byte < first_latin1_letter) {
            const char32_t code = high_control_block[byte - first_high_control];
            appendUtf8(out, code == 0 ? replacement_character : code);
        } else {
            appendUtf8(out, byte);
        }
    }
}

}  // namespace battues
