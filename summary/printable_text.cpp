#include "summary/printable_text.h"

#include "results/utf8_text.h"

namespace battues::summary {

namespace {

constexpr char replacement_mark = '?';

}  // namespace

bool isHiddenCharacter(char32_t code) {
    constexpr char32_t first_printable = 0x20;
    constexpr char32_t delete_character = 0x7F;
    constexpr char32_t last_c1_control = 0x9F;
    constexpr char32_t first_tag = 0xE0000;
    constexpr char32_t last_tag = 0xE007F;
    return code < first_printable || (code >= delete_character && code <= last_c1_control) ||
           (code >= first_tag && code <= last_tag);
}

std::string printableText(std::string_view text) {
    const std::string valid = validUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size();) {
        const Utf8Step step = utf8StepAt(valid, i);
        if (isHiddenCharacter(step.code))
            out += replacement_mark;
        else
            out.append(valid, i, step.length);
        i += step.length;
    }
    return out;
}

}  // namespace battues::summary
