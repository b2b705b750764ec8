#pragma once
// The ticks of the board's 30 drawings, where the Windows window's beat lights fall, written as
// a C++ source so that the Windows program needs nothing of Qt to know them.

#include <QString>

namespace battues::windows_resources {

// Writes the source of `battues::win32::cellTicks()` (declared in windows/window/board_ticks.h)
// from board/cell_drawing.
bool writeTickTable(const QString& file);

}  // namespace battues::windows_resources
