#pragma once
// Where the ticks of the board's drawings lie, for the beat lights: a table made at build time
// from board/cell_drawing (the code that drew the board picture) by tools/windows_resources.

#include <cstddef>
#include <iterator>

namespace battues::win32 {

// A tick: the note of the metre's pattern string it stands for, and where it is drawn.
struct TickPlace {
    int group;  // 0-based group of the pattern string
    int note;   // 0-based note within that group
    double x;   // board picture pixels
    double y;
};

struct CellTicks {
    const TickPlace* ticks;
    std::size_t count;
};

// The ticks of metre m's drawing (1..30), in the order one cycle's notes are played.
const CellTicks& cellTicks(int metre);

}  // namespace battues::win32
