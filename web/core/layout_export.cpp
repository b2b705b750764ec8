/*
 * Builds the layout's JSON by joining strings. Small helpers each return one finished JSON value,
 * object() joins such values under their names, and layoutJson() puts the whole together from the
 * constants, the keys and one cell() per metre. Because object() inserts values as they are, text
 * must have gone through quoted() and numbers through number() first. Nothing is kept between
 * calls.
 */
#include "web/core/layout_export.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "exercise/beat_light_sequence.h"
#include "exercise/board_focus.h"
#include "exercise/board_speech.h"
#include "exercise/window_keys.h"
#include "exercise/window_layout.h"
#include "rhythm/metre_catalogue.h"
#include "windows/window/board_ticks.h"

namespace battues::web {

namespace {

namespace layout = window_layout;

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below, which would break every accented letter.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            // Backslash, u, four digits and the closing zero take 7 of the 8 bytes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// Writes up to six significant digits: 12.3456789 becomes 12.3457, and whole numbers up to 999999
// stay exact. The value must be finite, as JSON has no way to write infinity or NaN.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Keeps the members in the order given. The names are quoted here but the values are not: left
// with "3" and top with "5" give {"left":3,"top":5}.
std::string object(std::initializer_list<std::pair<const char*, std::string>> members) {
    std::string out = "{";
    for (const auto& [name, value] : members) {
        // The text starts as the opening brace alone, so a length over 1 means that a member has
        // been written and a comma is due.
        if (out.size() > 1) out += ',';
        out += quoted(name) + ':' + value;
    }
    return out + '}';
}

std::string colour(const layout::Rgb& rgb) {
    return "[" + number(rgb.red) + "," + number(rgb.green) + "," + number(rgb.blue) + "]";
}

std::string area(const layout::Area& a) {
    return object({{"left", number(a.left)}, {"top", number(a.top)}, {"width", number(a.width)},
                   {"height", number(a.height)}});
}

// Gives the four edges, where area() gives a corner and a size; the page has to read the two
// shapes differently.
std::string rect(const PictureRect& r) {
    return object({{"left", number(r.left)}, {"top", number(r.top)}, {"right", number(r.right)},
                   {"bottom", number(r.bottom)}});
}

std::string label(const layout::LabelLook& look) {
    // The background member is present either way; null tells the page that the label has none.
    return object({{"left", number(look.left)}, {"top", number(look.top)}, {"colour", colour(look.text)},
                   {"background", look.has_background ? colour(look.background) : "null"}});
}

std::string button(const layout::ButtonLook& look) {
    return object({{"area", area(look.area)}, {"glyphWidth", number(look.glyph_width)},
                   {"glyphHeight", number(look.glyph_height)}, {"name", quoted(look.name)},
                   {"keyHint", quoted(look.key_hint)}});
}

// A tick's light is as large as its note's accent: the cycle's first note, a group's first
// note, the others.
double lightRadius(const win32::TickPlace& tick) {
    // Groups and notes count from 0: group 0 note 0 gets the cycle's radius, group 2 note 0 the
    // group's, and group 2 note 1 the plain one.
    if (tick.note != 0) return beat_light::plain_radius;
    return tick.group == 0 ? beat_light::cycle_radius : beat_light::group_radius;
}

// Takes the metre's number, counted from 1. The lights keep the order of win32::cellTicks(),
// because PageWindow::showLight() names a tick to the page by its index in that same table.
std::string cell(int metre) {
    const win32::CellTicks& ticks = win32::cellTicks(metre);
    std::string lights = "[";
    for (std::size_t i = 0; i < ticks.count; ++i) {
        if (i > 0) lights += ',';
        lights += object({{"x", number(ticks.ticks[i].x)}, {"y", number(ticks.ticks[i].y)},
                          {"radius", number(lightRadius(ticks.ticks[i]))}});
    }
    lights += ']';
    const PicturePoint press = pressPointOfCell(metre);
    return object({{"name", quoted(nombattue(metre))},
                   {"row", number(boardRowOf(metre))},
                   {"column", number(boardColumnOf(metre))},
                   {"drawing", rect(drawingAreaOf(metre))},
                   {"focusFrame", rect(focusFrameOf(metre))},
                   {"pressPoint", object({{"x", number(press.x)}, {"y", number(press.y)}})},
                   {"ticks", lights}});
}

}  // namespace

std::string layoutJson() {
    std::string cells = "[";
    // Metres count from 1 and the array from 0, so metre 7 is element 6. That is also the cell
    // number PageWindow sends for the focus frame and the beat light.
    for (int metre = 1; metre <= metre_count; ++metre) {
        if (metre > 1) cells += ',';
        cells += cell(metre);
    }
    cells += ']';
    std::string keys = "[";
    // The key names are exported so that the page posts the very spellings the core compares with.
    for (const std::string_view key : {key_name::space, key_name::escape, key_name::enter,
                                       key_name::left, key_name::right, key_name::up, key_name::down,
                                       key_name::f1}) {
        if (keys.size() > 1) keys += ',';
        keys += quoted(key);
    }
    keys += ']';
    return object({
        {"width", number(layout::width)},
        {"height", number(layout::height)},
        {"title", quoted(layout::title)},
        {"boardName", quoted(layout::board_name)},
        {"boardDescription", quoted(boardDescriptionSpeech())},
        {"boardRows", number(board_rows)},
        {"boardColumns", number(board_columns)},
        {"colours", object({{"window", colour(layout::window_colour)},
                            {"black", colour(layout::black)},
                            {"white", colour(layout::white)},
                            {"bevelShadow", colour(layout::bevel_shadow)},
                            {"bevelLight", colour(layout::bevel_light)},
                            {"focusFrame", colour(layout::focus_frame_colour)},
                            {"beatLight", colour(layout::beat_light_colour)},
                            {"dimmedVeil", colour(layout::dimmed_veil)}})},
        {"dimmedVeilAlpha", number(layout::dimmed_veil_alpha)},
        {"labelFontPx", number(layout::label_font_px)},
        {"windowFontPx", number(layout::window_font_px)},
        {"labels", object({{"Label1", label(layout::label1)}, {"Label2", label(layout::label2)},
                           {"Label3", label(layout::label3)}, {"Label4", label(layout::label4)},
                           {"Label5", label(layout::label5)}, {"Label6", label(layout::label6)},
                           {"Label7", label(layout::label7)}, {"Label8", label(layout::label8)},
                           {"Label9", label(layout::label9)}, {"Label11", label(layout::label11)}})},
        {"titleStripRight", number(layout::title_strip_right)},
        {"bevel", area(layout::bevel3)},
        {"board", area(layout::board)},
        {"firstHighlight", area(layout::first_highlight)},
        {"focusFrameWidth", number(focus_frame_width)},
        {"buttons", object({{"question", button(layout::question_button)},
                            {"stop", button(layout::stop_button)},
                            {"speaker", button(layout::speaker_button)},
                            {"quit", button(layout::quit_button)}})},
        {"keys", keys},
        {"cells", cells},
    });
}

}  // namespace battues::web
