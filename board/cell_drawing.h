#pragma once
// What each cell of the answer board shows and where its parts lie: the lettering, the placed
// conductor's patterns and one tick per note. The asset generator paints from this, and the
// window's beat lights go to the same ticks, so both always agree.
//
// Cell coordinates are pixels from the top-left corner of the cell's outline (see cellFrame).
#include <QPainterPath>
#include <QPoint>
#include <QPointF>

#include <cstddef>
#include <optional>
#include <vector>

namespace battues::board {

/// The lettering of a cell: the number of beats and the grouping text.
struct CellContent {
    int beats;
    const char* grouping;  // UTF-8, drawn as is; empty for none
};

/// What the cell of metre m (1..30) shows.
const CellContent& cellContent(int metre);

/// Whether metre m is drawn as two patterns side by side joined by a plus (five beats).
bool isPairedMetre(int metre);

/// One conductor's pattern as placed in its cell.
struct PlacedPattern {
    std::vector<QPainterPath> strokes;  // one per beat, in cell coordinates
    std::vector<int> notes;             // ticks on each stroke
};

/// One tick: the note of the metre's pattern string it stands for, and where it is drawn.
struct BeatTick {
    int group;            // 0-based group of the pattern string
    int note;             // 0-based note within that group
    std::size_t pattern;  // index into CellDrawing::patterns
    std::size_t stroke;   // index into that pattern's strokes
    double fraction;      // where along the stroke, as a share of its length; 1 is its end
    QPointF at;           // the point of the stroke where the tick is drawn, cell coordinates
};

/// Everything drawn in a cell besides its card.
struct CellDrawing {
    std::vector<PlacedPattern> patterns;
    std::vector<BeatTick> ticks;  // in the order the notes of one cycle are played
    std::optional<QPoint> plus_centre;
    int beats_x;         // where the beats' digits start, or their centre when centred
    bool beats_centred;
    int grouping_x;      // where the grouping text starts
    int lettering_top;   // top of the digits of both texts
};

/// The drawing of metre m's cell (1..30).
CellDrawing cellDrawing(int metre);

/// The tick that stands for a note of metre m's pattern string, or nothing when the cell has
/// no such tick.
std::optional<BeatTick> tickForNote(const CellDrawing& drawing, int group, int note);

/// A point of metre m's cell in picture pixels.
QPointF cellToPicture(int metre, QPointF in_cell);

}  // namespace battues::board
