#pragma once
// The board for screen readers: one picture to the eye, but a table of 5 rows of 6 cells to
// assistive technologies (so that a screen reader tells the row and column on request), each
// named after its metre ("5 temps 2+3"), the one under the keyboard's focus frame focused, each
// pressed through its "press" action as a click on it. Its description says it is a grid.

class QAccessibleInterface;

namespace battues {

class BoardPicture;

// Makes Qt's accessibility layer describe every BoardPicture this way; call once, on the GUI
// thread, before the first board is shown.
void installBoardAccessibility();

// The accessible of `cell` (1..30) of `board`, or null outside the board.
QAccessibleInterface* boardCell(BoardPicture& board, int cell);

}  // namespace battues
