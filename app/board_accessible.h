#pragma once
// The board for screen readers: one picture to the eye, but 30 named buttons to assistive
// technologies, each named after its metre ("5 temps 2+3"), so that the board can be read.

namespace battues {

// Makes Qt's accessibility layer describe every BoardPicture this way; call once, on the GUI
// thread, before the first board is shown.
void installBoardAccessibility();

}  // namespace battues
