#pragma once
// The board's keyboard focus frame (exercise/board_focus.h) in Qt's terms.

#include <QRect>
#include <Qt>

#include "exercise/board_focus.h"

namespace battues {

// Where a press on `cell` is made when Return answers with it, in picture coordinates.
QPoint cellPressPoint(int cell);

// The focus frame's outer rectangle around metre m's drawn cell, in picture coordinates.
QRect focusFrameOuter(int cell);

}  // namespace battues
