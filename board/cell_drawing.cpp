#include "board/cell_drawing.h"

#include "board/beat_patterns.h"
#include "board/board_geometry.h"

#include <QString>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace battues::board {

namespace {

constexpr double tick_clearance = 6.0;  // least distance from a mark to a stroke it crosses
constexpr double tick_slide = 0.02;     // of the stroke's length, per step away from a crossing
constexpr int max_tick_slide_steps = 8;
constexpr int clearance_samples = 100;

// Where things go inside a card, relative to its outline's top-left corner.
constexpr int beats_left = 6;
constexpr int lettering_top = 4;
constexpr int grouping_gap = 4;    // between the down-stroke and the grouping text
constexpr double pattern_top = 20.0;
constexpr double pattern_height = 44.0;
constexpr double down_stroke_x = 41.0;
constexpr double oval_centre_x = 47.0;
// The two small patterns of the five-beat cards.
constexpr double pair_pattern_top = 25.0;
constexpr double pair_pattern_height = 38.0;
constexpr double pair_lateral_scale = 0.8;
constexpr double plus_height_share = 0.55;  // of the pair's height, from its top

// Cell k shows metre k of the catalogue.
constexpr std::array<CellContent, cell_count> cell_contents{{
    {1, ""},           {2, "Régulier"},    {2, "3+2"},         {2, "2+3"},
    {3, "Régulier"},   {3, "2+2+3"},       {3, "3+2+2"},       {3, "3+3+2"},
    {3, "2+3+3"},      {4, "Régulier"},    {4, "3+2+2+2"},     {4, "2+2+2+3"},
    {4, "3+2+2+3"},    {4, "2+2+3+3"},     {4, "3+3+3+2"},     {5, "2+3"},
    {5, "3+2"},        {6, "2+2+2"},       {6, "3+3"},         {7, "3+2+2"},
    {7, "2+2+3"},      {8, "2+2+2+2"},     {8, "3+3+2"},       {8, "2+3+3"},
    {9, "3+3+3"},      {9, "3+2+2+2"},     {9, "2+2+2+3"},     {10, "2+2+3+3"},
    {11, "3+3+3+2"},   {12, "3+3+3+3"},
}};

// The cells whose metre is two bars of different length, drawn as two patterns and a plus.
constexpr int first_paired_metre = 16;
constexpr int last_paired_metre = 17;

// The number of notes on each stroke: one per beat up to four beats, else one per group.
std::vector<int> notesPerStroke(const CellContent& content) {
    const QString grouping = QString::fromUtf8(content.grouping);
    if (content.beats <= 4 || !grouping.contains('+')) {
        return std::vector<int>(static_cast<std::size_t>(content.beats), 1);
    }
    std::vector<int> notes;
    for (const QString& group : grouping.split('+')) {
        notes.push_back(group.toInt());
    }
    return notes;
}

QPointF pointAtFraction(const QPainterPath& path, double fraction) {
    return path.pointAtPercent(path.percentAtLength(path.length() * fraction));
}

// Points along each stroke of a pattern, evenly spaced by length, to measure clearances on.
using StrokeSamples = std::vector<std::vector<QPointF>>;

StrokeSamples sampleStrokes(const std::vector<QPainterPath>& strokes) {
    StrokeSamples samples(strokes.size());
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const qreal length = strokes[i].length();
        for (int sample = 0; sample <= clearance_samples; ++sample) {
            const double fraction = static_cast<double>(sample) / clearance_samples;
            samples[i].push_back(strokes[i].pointAtPercent(strokes[i].percentAtLength(length * fraction)));
        }
    }
    return samples;
}

// The least distance from a point to the other strokes of a pattern, sampled along them.
double distanceToOthers(QPointF point, const StrokeSamples& samples, std::size_t own) {
    double nearest = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i == own) {
            continue;
        }
        for (const QPointF& on : samples[i]) {
            nearest = std::min(nearest, std::hypot(point.x() - on.x(), point.y() - on.y()));
        }
    }
    return nearest;
}

// A mark in the middle of a stroke that falls where another stroke crosses would merge with it:
// move it the least distance along its stroke that keeps it clear, within a limit.
double clearFraction(const std::vector<QPainterPath>& strokes, const StrokeSamples& samples,
                     std::size_t own, double fraction) {
    for (int step = 0; step <= max_tick_slide_steps; ++step) {
        for (const int sign : {1, -1}) {
            const double moved = fraction + sign * step * tick_slide;
            if (distanceToOthers(pointAtFraction(strokes[own], moved), samples, own) >= tick_clearance) {
                return moved;
            }
        }
    }
    return fraction;
}

// A pattern with its down-stroke's top at (x, top), notes[i] ticks on stroke i.
PlacedPattern placePattern(const std::vector<int>& notes, double x, double top, double height,
                           double lateral_scale) {
    const QTransform place(height * lateral_scale, 0, 0, height, x, top);
    PlacedPattern placed{beatPatternStrokes(static_cast<int>(notes.size())), notes};
    for (QPainterPath& stroke : placed.strokes) {
        stroke = place.map(stroke);
    }
    return placed;
}

// The ticks of a placed pattern, spread evenly along each stroke with the last one on the
// stroke's end, where its beat falls. A pattern is either one group of the pattern string
// (`one_group`: a bar of a five-beat pair, one note per stroke) or the whole of it (one group
// per stroke).
void addTicks(CellDrawing& drawing, std::size_t pattern_index, bool one_group) {
    const PlacedPattern& pattern = drawing.patterns[pattern_index];
    const std::vector<QPainterPath>& strokes = pattern.strokes;
    const StrokeSamples samples = sampleStrokes(strokes);
    int note_in_group = 0;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const int notes = pattern.notes[i];
        if (!one_group) note_in_group = 0;
        for (int note = 1; note <= notes; ++note) {
            const double even = static_cast<double>(note) / notes;
            const double fraction = note < notes ? clearFraction(strokes, samples, i, even) : even;
            const int group = one_group ? static_cast<int>(pattern_index) : static_cast<int>(i);
            drawing.ticks.push_back({group, note_in_group++, pattern_index, i, fraction,
                                     pointAtFraction(strokes[i], fraction)});
        }
    }
}

}  // namespace

const CellContent& cellContent(int metre) {
    return cell_contents[static_cast<std::size_t>(metre - 1)];
}

bool isPairedMetre(int metre) { return metre >= first_paired_metre && metre <= last_paired_metre; }

CellDrawing cellDrawing(int metre) {
    const CellContent& content = cellContent(metre);
    CellDrawing drawing{};
    drawing.lettering_top = lettering_top;
    if (isPairedMetre(metre)) {
        // Two bars side by side: the first group's pattern, a plus, the second group's pattern;
        // each bar is one group of the pattern string, one note per beat.
        const int first = content.grouping[0] - '0';
        const int second = content.grouping[2] - '0';
        const double first_x = first == 2 ? 11.0 : 9.0;
        const int plus_x = first == 2 ? 39 : 45;
        const double second_x = first == 2 ? 53.0 : 59.0;
        const int plus_y = static_cast<int>(pair_pattern_top + pair_pattern_height * plus_height_share);
        drawing.patterns.push_back(placePattern(std::vector<int>(first, 1), first_x,
                                                pair_pattern_top, pair_pattern_height,
                                                pair_lateral_scale));
        drawing.patterns.push_back(placePattern(std::vector<int>(second, 1), second_x,
                                                pair_pattern_top, pair_pattern_height,
                                                pair_lateral_scale));
        addTicks(drawing, 0, true);
        addTicks(drawing, 1, true);
        drawing.plus_centre = QPoint(plus_x, plus_y);
        drawing.beats_x = plus_x;
        drawing.beats_centred = true;
        drawing.grouping_x = static_cast<int>(second_x) + grouping_gap;
    } else {
        // Each stroke is one group of the pattern string.
        const bool oval = content.beats == 1;
        const double x = oval ? oval_centre_x : down_stroke_x;
        drawing.patterns.push_back(placePattern(oval ? std::vector<int>{1} : notesPerStroke(content),
                                                x, pattern_top, pattern_height, 1.0));
        addTicks(drawing, 0, false);
        drawing.beats_x = beats_left;
        drawing.beats_centred = false;
        drawing.grouping_x = static_cast<int>(down_stroke_x) + grouping_gap;
    }
    return drawing;
}

std::optional<BeatTick> tickForNote(const CellDrawing& drawing, int group, int note) {
    const auto found = std::find_if(drawing.ticks.begin(), drawing.ticks.end(),
                                    [&](const BeatTick& t) { return t.group == group && t.note == note; });
    if (found == drawing.ticks.end()) return std::nullopt;
    return *found;
}

QPointF cellToPicture(int metre, QPointF in_cell) {
    const CellFrame frame = cellFrame(metre);
    return in_cell + QPointF(frame.left, frame.top);
}

}  // namespace battues::board
