#include "exercise/title_strip.h"

#include "exercise/window_layout.h"

namespace battues {

namespace {

constexpr const char* name_separator = " — ";
constexpr const char* ellipsis = "…";

// Drops the last code point of a UTF-8 text.
void dropLastCharacter(std::string& utf8) {
    while (!utf8.empty()) {
        const unsigned char last = static_cast<unsigned char>(utf8.back());
        utf8.pop_back();
        if ((last & 0xC0) != 0x80) return;  // not a continuation byte: a whole character went
    }
}

}  // namespace

std::string titleStripText(const ExerciseSettings& settings, int room, const TextWidth& width) {
    const std::string title = window_layout::title;
    if (settings.name.empty()) return title;
    const std::string lead = title + name_separator;
    std::string name = settings.name;
    if (width(lead + name) <= room) return lead + name;
    while (!name.empty()) {
        dropLastCharacter(name);
        // No space left hanging before the ellipsis.
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (width(lead + name + ellipsis) <= room) break;
    }
    return lead + name + ellipsis;
}

}  // namespace battues
