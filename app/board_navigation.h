#pragma once
// Moving over the board with the arrow keys: a focus frame goes from cell to cell, six to a
// row, five rows, and stops at the board's edges.

#include <QRect>
#include <Qt>

namespace battues {

inline constexpr int no_focus_cell = 0;

// The cell the focus frame moves to from `cell` (1..30) for an arrow key; the first arrow
// press (`cell` is no_focus_cell) puts it on cell 1. Other keys leave it where it is.
int cellAfterArrow(int cell, Qt::Key key);

// Where a press on `cell` is made when Return answers with it: the middle of its press area, in
// picture coordinates.
QPoint cellPressPoint(int cell);

// Whether `key` is one of the four arrow keys.
bool isArrowKey(int key);

// The focus frame around metre m's drawn cell, in picture coordinates: a band 2 pixels wide
// lying in the grey gaps around the card and its shadow, so that it never covers the drawing.
// Returns the outer rectangle; the band is that rectangle less the rectangle inset by 2.
QRect focusFrameOuter(int cell);
inline constexpr int focus_frame_width = 2;

}  // namespace battues
