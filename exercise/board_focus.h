#pragma once
// The keyboard's way over the answer board, the same in every window: a focus frame moves from
// cell to cell with the arrow keys, six to a row, five rows, stopping at the board's edges, and
// Return answers with a press in the middle of the frame's cell.

#include "exercise/exercise_settings.h"

namespace battues {

inline constexpr int no_focus_cell = 0;
// The frame's band, in pixels.
inline constexpr int focus_frame_width = 2;

enum class BoardArrow { left, right, up, down };

// A point or a rectangle (edges included) in the board picture's pixels.
struct PicturePoint {
    int x;
    int y;
};
struct PictureRect {
    int left;
    int top;
    int right;
    int bottom;
};

// The cell the focus frame moves to from `cell` (1..30) for an arrow; the first arrow press
// (`cell` is no_focus_cell) puts it on cell 1.
int cellAfterArrow(int cell, BoardArrow arrow);

// The same over the drawings `settings` asks, the others skipped: left and right go to the
// nearest asked cell of the row that way, up and down to the nearest row that way holding an
// asked cell, to its cell nearest the column; where there is none the frame stays. The first
// arrow press puts it on the first asked cell. Over the full exercise, as above.
int cellAfterArrow(int cell, BoardArrow arrow, const ExerciseSettings& settings);

// Where a press on `cell` is made when Return answers with it: the middle of its press area.
PicturePoint pressPointOfCell(int cell);

// The focus frame around metre m's drawn cell: a band focus_frame_width wide lying in the grey
// gaps around the card and its shadow, so that it never covers the drawing. Returns the outer
// rectangle; the band is that rectangle less the rectangle inset by the band's width.
PictureRect focusFrameOf(int cell);

// Metre m's drawing: its card and the card's shadow, which a window veils when the exercise
// does not ask that metre.
PictureRect drawingAreaOf(int cell);

}  // namespace battues
