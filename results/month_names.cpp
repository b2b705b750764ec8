#include "results/month_names.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace battues {

namespace {

constexpr unsigned char utf8_latin1_lead = 0xC3;   // U+00C0 to U+00FF start with this byte
constexpr unsigned char utf8_continuation = 0x80;  // ... and end with 0x80 to 0xBF
constexpr unsigned char latin1_from_continuation = 0x40;
constexpr unsigned char latin1_upper_first = 0xC0;
constexpr unsigned char latin1_upper_last = 0xDE;
constexpr unsigned char latin1_times_sign = 0xD7;
constexpr unsigned char case_difference = 0x20;

// Lower case, UTF-8, without trailing dots; each month's names in English, French and German,
// as Windows writes them (its Region settings' "MMM" and "MMMM") and as CLDR-based systems do.
const std::array<std::initializer_list<std::string_view>, 12> month_names = {{
    {"jan", "january", "janv", "janvier", "januar"},
    {"feb", "february", "févr", "fév", "février", "februar"},
    {"mar", "march", "mars", "mär", "märz"},
    {"apr", "april", "avr", "avril"},
    {"may", "mai"},
    {"jun", "june", "juin", "juni"},
    {"jul", "july", "juil", "juillet", "juli"},
    {"aug", "august", "août", "aout"},
    {"sep", "sept", "september", "septembre"},
    {"oct", "october", "octobre", "okt", "oktober"},
    {"nov", "november", "novembre"},
    {"dec", "december", "déc", "décembre", "dez", "dezember"},
}};

unsigned char lowerLatin1(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + case_difference);
    if (c >= latin1_upper_first && c <= latin1_upper_last && c != latin1_times_sign)
        return static_cast<unsigned char>(c + case_difference);
    return c;
}

// The next letter of `text` at `at` as a Latin-1 code (0 past the end), read from UTF-8 or
// from Windows-1252, in lower case; `at` moves past it.
unsigned char nextLetter(std::string_view text, std::size_t& at) {
    if (at >= text.size()) return 0;
    const auto c = static_cast<unsigned char>(text[at++]);
    if (c == utf8_latin1_lead && at < text.size()) {
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) == utf8_continuation) {
            ++at;
            return lowerLatin1(static_cast<unsigned char>(next + latin1_from_continuation));
        }
    }
    return lowerLatin1(c);
}

bool sameName(std::string_view word, std::string_view name) {
    std::size_t in_word = 0;
    std::size_t in_name = 0;
    while (in_word < word.size() || in_name < name.size()) {
        if (nextLetter(word, in_word) != nextLetter(name, in_name)) return false;
    }
    return true;
}

}  // namespace

int monthOfName(std::string_view word) {
    while (!word.empty() && word.back() == '.') word.remove_suffix(1);
    if (word.empty()) return 0;
    for (std::size_t month = 0; month < month_names.size(); ++month)
        for (const std::string_view name : month_names[month])
            if (sameName(word, name)) return static_cast<int>(month + 1);
    return 0;
}

}  // namespace battues
