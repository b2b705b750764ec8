#include "summary/html_text.h"

#include "results/utf8_text.h"

namespace battues::summary {

namespace {

constexpr char32_t first_printable = 0x20;
constexpr char32_t delete_character = 0x7F;
constexpr char32_t last_c1_control = 0x9F;
constexpr char32_t first_tag = 0xE0000;
constexpr char32_t last_tag = 0xE007F;
constexpr std::string_view replacement_utf8 = "\xEF\xBF\xBD";

bool isHidden(char32_t code) {
    return code < first_printable || (code >= delete_character && code <= last_c1_control) ||
           (code >= first_tag && code <= last_tag);
}

}  // namespace

void appendHtmlText(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= first_printable && static_cast<unsigned char>(c) < delete_character) {
            // ASCII, the common case, byte by byte.
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
            }
            ++i;
            continue;
        }
        const Utf8Step step = utf8StepAt(text, i);
        if (!step.wellFormed || isHidden(step.code))
            out += replacement_utf8;
        else
            out.append(text, i, step.length);
        i += step.length;
    }
}

std::string htmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendHtmlText(out, text);
    return out;
}

}  // namespace battues::summary
