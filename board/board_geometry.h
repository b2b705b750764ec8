#pragma once
// The fixed geometry of the answer board picture, shared by the generator, the window and tests.
//
// Each cell looks like a raised card lit from the bottom left: a white card with a one-pixel
// black outline and a 3 px solid black shadow above it and to its right. The shadow is the
// card's outline pushed 3 px up and 3 px right, so both ends of the band are cut at 45 degrees:
//   - top band, rows outline_top - 3 .. outline_top - 1: a pixel is black from
//     x = outline_left + (outline_top - y) to outline_right + 3, so the band's left end is a
//     diagonal rising from the outline's top-left corner (row top-1 starts 1 px right of the
//     corner, row top-3 starts 3 px right of it);
//   - right band, columns outline_right + 1 .. outline_right + 3: a pixel is black from
//     y = outline_top - 3 down to y = outline_bottom - (x - outline_right), so the band's
//     lower end is a diagonal rising from the outline's bottom-right corner;
//   - the 3 x 3 square where the two bands meet, top right of the card, is solid black.

namespace battues::board {

constexpr int width = 619;
constexpr int height = 408;
constexpr int columns = 6;
constexpr int rows = 5;
constexpr int cell_count = columns * rows;
constexpr int pitch_x = 102;
constexpr int pitch_y = 80;
constexpr int first_outline_left = 6;
constexpr int first_outline_top = 8;
constexpr int outline_width = 95;   // x = 6 .. 100 in the first column, both outline columns included
constexpr int outline_height = 74;  // y = 8 .. 81 in the first row, both outline rows included
constexpr int shadow_thickness = 3;

/// The outline rectangle of metre m's cell (1..30), in picture pixels, edges included.
struct CellFrame {
    int left;
    int top;
    int right;
    int bottom;
};

/// Where the cell of metre m (1..30) lies: column (m-1) mod 6, row (m-1) div 6.
constexpr CellFrame cellFrame(int metre) {
    const int column = (metre - 1) % columns;
    const int row = (metre - 1) / columns;
    const int left = first_outline_left + pitch_x * column;
    const int top = first_outline_top + pitch_y * row;
    return {left, top, left + outline_width - 1, top + outline_height - 1};
}

/// Whether (x, y) belongs to the cell's shadow band, 45-degree ends as described above.
constexpr bool inShadow(const CellFrame& cell, int x, int y) {
    const bool top_band = y >= cell.top - shadow_thickness && y < cell.top &&
                          x >= cell.left + (cell.top - y) && x <= cell.right + shadow_thickness;
    const bool right_band = x > cell.right && x <= cell.right + shadow_thickness &&
                            y >= cell.top - shadow_thickness && y <= cell.bottom - (x - cell.right);
    return top_band || right_band;
}

/// Background colour: black where x + y is odd, a 50 % grey of single pixels.
constexpr bool backgroundIsBlack(int x, int y) { return (x + y) % 2 == 1; }

}  // namespace battues::board
