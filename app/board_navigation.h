#pragma once
// The board's keyboard focus frame (exercise/board_focus.h) in Qt's terms.

#include <QRect>
#include <Qt>

#include "exercise/board_focus.h"

namespace battues {

// The cell the focus frame moves to from `cell` (1..30) for an arrow key; the first arrow
// press (`cell` is no_focus_cell) puts it on cell 1. Other keys leave it where it is.
int cellAfterArrow(int cell, Qt::Key key);

// Where a press on `cell` is made when Return answers with it, in picture coordinates.
QPoint cellPressPoint(int cell);

// Whether `key` is one of the four arrow keys.
bool isArrowKey(int key);

// The focus frame's outer rectangle around metre m's drawn cell, in picture coordinates.
QRect focusFrameOuter(int cell);

}  // namespace battues
