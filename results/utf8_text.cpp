/*
 * Decodes, checks and repairs UTF-8 text. utf8StepAt judges one sequence; the check stops at the
 * first malformed step, while the repair puts the replacement character in its place and goes on.
 * A step is at least one byte long, so both loops come to an end.
 */
#include "results/utf8_text.h"

namespace battues {

namespace {

constexpr char32_t last_code_point = 0x10FFFF;
constexpr char32_t first_surrogate = 0xD800;
constexpr char32_t last_surrogate = 0xDFFF;
// The smallest code point each sequence length may carry; a smaller one is an overlong form.
constexpr char32_t shortest_of_length[5] = {0, 0, 0x80, 0x800, 0x10000};

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool isAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

// `at` must be below bytes.size(), since the lead byte is read unchecked. A malformed step has
// length 1 whatever its lead byte announced, so the bytes after it are judged afresh.
Utf8Step utf8StepAt(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        // A continuation byte without a lead (80 to BF), or F8 to FF.
        return {lead, 1, false};
    }
    // A sequence cut by the end of the text is malformed; without this test the loop would read
    // past the end.
    if (at + length > bytes.size()) return {lead, 1, false};
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if (!isContinuationByte(next)) return {lead, 1, false};
        // Six bits a byte: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
        code = (code << 6) | (next & 0x3F);
    }
    // C0 80 decodes to 0, under the 0x80 that two bytes must reach, so it is refused.
    if (code < shortest_of_length[length] || code > last_code_point ||
        (code >= first_surrogate && code <= last_surrogate))
        return {lead, 1, false};
    return {code, length, true};
}

bool isWellFormedUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Step step = utf8StepAt(bytes, i);
        if (!step.wellFormed) return false;
        i += step.length;
    }
    return true;
}

std::string validUtf8(std::string_view bytes) {
    if (isAscii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Step step = utf8StepAt(bytes, i);
        if (step.wellFormed)
            out.append(bytes, i, step.length);
        else
            appendUtf8(out, replacement_character);
        i += step.length;
    }
    return out;
}

// Encodes unchecked: the caller passes no surrogate and nothing above 0x10FFFF.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace battues
