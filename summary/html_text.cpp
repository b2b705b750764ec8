#include "summary/html_text.h"

#include "results/utf8_text.h"
#include "summary/printable_text.h"

namespace battues::summary {

namespace {

constexpr unsigned char first_printable = 0x20;
constexpr unsigned char delete_character = 0x7F;
constexpr std::string_view replacement_utf8 = "\xEF\xBF\xBD";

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
        if (!step.wellFormed || isHiddenCharacter(step.code))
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
