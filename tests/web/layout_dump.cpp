// Prints the window's layout as the JSON text the browser page lays itself out from, made from
// the core's own tables: the page's tests serve it in place of the core's export.

#include <cstdio>
#include <string>

#include "exercise/answer_board.h"
#include "exercise/board_focus.h"
#include "exercise/window_layout.h"
#include "rhythm/metre_catalogue.h"

namespace {

namespace layout = battues::window_layout;

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string colour(const layout::Rgb& rgb) {
    return quoted("rgb(" + std::to_string(rgb.red) + "," + std::to_string(rgb.green) + "," +
                  std::to_string(rgb.blue) + ")");
}

std::string area(int left, int top, int width, int height) {
    return "{\"left\":" + std::to_string(left) + ",\"top\":" + std::to_string(top) +
           ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + "}";
}

std::string area(const layout::Area& a) { return area(a.left, a.top, a.width, a.height); }

std::string area(const battues::PictureRect& r) {  // edges included
    return area(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

std::string label(const layout::LabelLook& look, bool hidden) {
    return "{\"left\":" + std::to_string(look.left) + ",\"top\":" + std::to_string(look.top) +
           ",\"colour\":" + colour(look.text) +
           ",\"background\":" + (look.has_background ? colour(look.background) : "null") +
           ",\"hidden\":" + (hidden ? "true" : "false") + "}";
}

std::string button(const layout::ButtonLook& look) {
    std::string text = area(look.area);
    text.pop_back();
    return text + ",\"glyphWidth\":" + std::to_string(look.glyph_width) +
           ",\"glyphHeight\":" + std::to_string(look.glyph_height) + ",\"name\":" + quoted(look.name) +
           ",\"keyHint\":" + quoted(look.key_hint) + "}";
}

std::string cell(int metre) {
    using namespace battues;
    const std::string press =
        area((metre - 1) % board_grid::columns * board_grid::cell_width,
             (metre - 1) / board_grid::columns * board_grid::cell_height, board_grid::highlight_width,
             board_grid::highlight_height);
    return "{\"name\":" + quoted(nombattue(metre)) + ",\"press\":" + press +
           ",\"drawing\":" + area(drawingAreaOf(metre)) + ",\"focusFrame\":" + area(focusFrameOf(metre)) + "}";
}

}  // namespace

int main() {
    const double veil_alpha = layout::dimmed_veil_alpha / 255.0;
    const layout::Rgb& veil = layout::dimmed_veil;
    std::string json = "{\"width\":" + std::to_string(layout::width) +
                       ",\"height\":" + std::to_string(layout::height) +
                       ",\"title\":" + quoted(layout::title) + ",\"boardName\":" + quoted(layout::board_name) +
                       ",\"fontPx\":" + std::to_string(layout::label_font_px) +
                       ",\"titleStripRight\":" + std::to_string(layout::title_strip_right) +
                       ",\"focusFrameWidth\":" + std::to_string(battues::focus_frame_width);
    char veil_css[64];
    std::snprintf(veil_css, sizeof veil_css, "\"rgba(%d,%d,%d,%.3f)\"", veil.red, veil.green, veil.blue,
                  veil_alpha);
    json += ",\"colours\":{\"window\":" + colour(layout::window_colour) +
            ",\"focusFrame\":" + colour(layout::focus_frame_colour) +
            ",\"beatLight\":" + colour(layout::beat_light_colour) + ",\"veil\":" + veil_css +
            ",\"bevelShadow\":" + colour(layout::bevel_shadow) +
            ",\"bevelLight\":" + colour(layout::bevel_light) + "}";
    json += ",\"bevel\":" + area(layout::bevel3) + ",\"board\":" + area(layout::board) +
            ",\"highlight\":" + area(layout::first_highlight);
    json += ",\"labels\":{\"Label1\":" + label(layout::label1, true) +
            ",\"Label2\":" + label(layout::label2, true) + ",\"Label3\":" + label(layout::label3, false) +
            ",\"Label4\":" + label(layout::label4, false) + ",\"Label5\":" + label(layout::label5, false) +
            ",\"Label6\":" + label(layout::label6, false) + ",\"Label7\":" + label(layout::label7, false) +
            ",\"Label8\":" + label(layout::label8, false) + ",\"Label9\":" + label(layout::label9, false) +
            ",\"Label11\":" + label(layout::label11, false) + "}";
    json += ",\"buttons\":{\"question\":" + button(layout::question_button) +
            ",\"stop\":" + button(layout::stop_button) + ",\"speaker\":" + button(layout::speaker_button) +
            ",\"quit\":" + button(layout::quit_button) + "}";
    json += ",\"cells\":[";
    for (int metre = 1; metre <= battues::metre_count; ++metre)
        json += (metre > 1 ? "," : "") + cell(metre);
    json += "]}\n";
    std::fputs(json.c_str(), stdout);
    return 0;
}
