#pragma once
// The window's layout, the same in every front end: its size and colours, where each label,
// button and the board lie, the buttons' names and key hints, the lights' and frames' colours.
// Each window reads these and draws them with its platform's calls.

#include <cstdint>

namespace battues::window_layout {

inline constexpr const char* title = "Reconnaissance auditive de battues";
inline constexpr const char* board_name = "Tableau des battues";  // the board's accessible name

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// Left, top, width and height in the window's pixels.
struct Area {
    int left;
    int top;
    int width;
    int height;
    constexpr int right() const { return left + width; }    // one past the last column
    constexpr int bottom() const { return top + height; }  // one past the last row
};

inline constexpr int width = 640;
inline constexpr int height = 480;

inline constexpr Rgb window_colour{193, 210, 255};
inline constexpr Rgb scoreboard_red{255, 0, 0};
inline constexpr Rgb hidden_blue{0, 0, 255};
inline constexpr Rgb hidden_background{210, 255, 234};
inline constexpr Rgb title_background{12, 1, 222};
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb bevel_shadow{128, 128, 128};
inline constexpr Rgb bevel_light{255, 255, 255};
// The keyboard's focus frame: a strong blue, clear on the board's black, white and grey.
inline constexpr Rgb focus_frame_colour{0, 102, 255};
// The beat lights: orange stands out on both the black and the white of an inverted cell.
inline constexpr Rgb beat_light_colour{255, 140, 0};
// A drawing the exercise does not ask is veiled in the window's colour, so that it reads as
// out of play yet stays recognisable.
inline constexpr Rgb dimmed_veil = window_colour;
inline constexpr int dimmed_veil_alpha = 190;  // of 255

// Bold labels, 11 pixels high ("MS Sans Serif" on Windows, Liberation Sans on Linux).
inline constexpr int label_font_px = 11;
inline constexpr int window_font_px = 11;

// A label's fixed corner and colours; it sizes itself to its text.
struct LabelLook {
    int left;
    int top;
    Rgb text;
    bool has_background;
    Rgb background;
};

inline constexpr LabelLook label1{484, 456, hidden_blue, true, hidden_background};  // hidden
inline constexpr LabelLook label2{568, 384, hidden_blue, true, hidden_background};  // hidden
inline constexpr LabelLook label3{228, 424, scoreboard_red, false, {}};
inline constexpr LabelLook label4{228, 440, scoreboard_red, false, {}};
inline constexpr LabelLook label5{228, 456, scoreboard_red, false, {}};
inline constexpr LabelLook label6{404, 424, scoreboard_red, false, {}};
inline constexpr LabelLook label7{404, 440, scoreboard_red, false, {}};
inline constexpr LabelLook label8{404, 456, scoreboard_red, false, {}};
inline constexpr LabelLook label9{32, 423, black, false, {}};
inline constexpr LabelLook label11{218, 1, white, true, title_background};  // the title strip
// The title strip ends before the frame's right edge: a long exercise name is cut to fit.
inline constexpr int title_strip_right = 632;

inline constexpr Area bevel3{3, 3, 633, 473};  // sunken frame line 3 px inside the edge
inline constexpr Area board{10, 17, 617, 405};
inline constexpr Area first_highlight{114, 100, 100, 80};

// A picture button: where it lies, its glyph's size, its name for screen readers and tooltips,
// and the key that does the same.
struct ButtonLook {
    Area area;
    int glyph_width;
    int glyph_height;
    const char* name;
    const char* key_hint;
};

inline constexpr ButtonLook question_button{{111, 436, 38, 36}, 32, 32, "Nouvelle question", "Espace"};
inline constexpr ButtonLook stop_button{{64, 436, 38, 36}, 34, 32, "Abandonner", "Échap"};
inline constexpr ButtonLook speaker_button{{16, 436, 38, 36}, 32, 32, "Réécouter", "R"};
inline constexpr ButtonLook quit_button{{608, 448, 25, 25}, 18, 18, "Quitter", "Ctrl+Q"};

}  // namespace battues::window_layout
