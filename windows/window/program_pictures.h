#pragma once
// The pictures the window shows, loaded from the program's resources: the board picture and
// the four button glyphs, and the program's icon.

#include <windows.h>

#include "windows/window/gdi_handles.h"

namespace battues::win32 {

// A picture and its size in pixels.
struct Picture {
    BitmapHandle bitmap;
    int width = 0;
    int height = 0;
};

struct ProgramPictures {
    Picture board;     // 619 x 408, black and white
    Picture question;  // the glyphs: 32-bit, premultiplied alpha
    Picture stop;
    Picture speaker;
    Picture quit;      // two 18 x 18 glyphs side by side: normal, disabled
};

// Loads them from the module's resources; a missing one is left empty.
ProgramPictures loadProgramPictures(HINSTANCE module);

// The program's icon at the system's size for `metric_width` (SM_CXICON or SM_CXSMICON).
HICON loadProgramIcon(HINSTANCE module, int metric_width);

// Draws `picture`'s part from (source_x, 0), `width` x `height`, at (x, y), blended by its alpha.
void drawGlyph(HDC dc, const Picture& picture, int source_x, int width, int height, int x, int y);

}  // namespace battues::win32
