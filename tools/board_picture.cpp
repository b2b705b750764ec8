#include "board_picture.h"

#include "beat_patterns.h"
#include "board_geometry.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace battues::board {

namespace {

const QRgb white = qRgb(255, 255, 255);
const QRgb black = qRgb(0, 0, 0);

// Artwork stays this far inside the outline, so that the card's corners stay clean white.
constexpr int artwork_margin = 4;

// Sizes of the lettering and strokes, in pixels.
constexpr int beats_font_px = 22;
constexpr int grouping_font_px = 11;
constexpr double stroke_width = 2.0;
constexpr double tick_width = 2.0;
constexpr double tick_half_length = 4.5;
constexpr double spur_outer_length = 6.0;
constexpr double spur_inner_length = 1.0;
constexpr double tick_clearance = 6.0;  // least distance from a mark to a stroke it crosses
constexpr double tick_slide = 0.02;     // of the stroke's length, per step away from a crossing
constexpr int max_tick_slide_steps = 8;
constexpr int clearance_samples = 100;
// Strokes meeting at more than this turn (cosine of 30 degrees) make a corner.
constexpr double corner_cosine = 0.866;
constexpr int plus_arm = 7;        // from the plus sign's centre to the end of an arm
constexpr int plus_thickness = 4;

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

struct CellContent {
    int beats;
    const char* grouping;  // UTF-8, drawn as is; empty for none
};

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

QFont boldFont(const QString& family, int pixel_size) {
    QFont font(family);
    font.setPixelSize(pixel_size);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QPointF pointAtFraction(const QPainterPath& path, double fraction) {
    return path.pointAtPercent(path.percentAtLength(path.length() * fraction));
}

// The least distance from a point to the other strokes of a pattern, sampled along them.
double distanceToOthers(QPointF point, const std::vector<QPainterPath>& strokes, std::size_t own) {
    double nearest = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        if (i == own) {
            continue;
        }
        for (int sample = 0; sample <= clearance_samples; ++sample) {
            const QPointF on = pointAtFraction(strokes[i], static_cast<double>(sample) / clearance_samples);
            nearest = std::min(nearest, std::hypot(point.x() - on.x(), point.y() - on.y()));
        }
    }
    return nearest;
}

// A mark in the middle of a stroke that falls where another stroke crosses would merge with it:
// move it the least distance along its stroke that keeps it clear, within a limit.
double clearFraction(const std::vector<QPainterPath>& strokes, std::size_t own, double fraction) {
    for (int step = 0; step <= max_tick_slide_steps; ++step) {
        for (const int sign : {1, -1}) {
            const double moved = fraction + sign * step * tick_slide;
            if (distanceToOthers(pointAtFraction(strokes[own], moved), strokes, own) >= tick_clearance) {
                return moved;
            }
        }
    }
    return fraction;
}

// A unit vector along the path at the given percent, in screen coordinates (y down).
QPointF directionAt(const QPainterPath& path, double percent) {
    const double radians = path.angleAtPercent(percent) * std::numbers::pi / 180.0;
    // Qt's angles turn counter-clockwise on screen.
    return {std::cos(radians), -std::sin(radians)};
}

// A beat mark. Along a stroke, or where it flows smoothly into the next, it is a short bar across
// the path. Where the stroke ends in a corner with the next one, a bar across would hide between
// the two strokes, so it is a spur pointing out of the corner instead.
void drawTick(QPainter& painter, const QPainterPath& stroke, double fraction,
              const QPainterPath& next_stroke) {
    const double percent = stroke.percentAtLength(stroke.length() * fraction);
    const QPointF at = stroke.pointAtPercent(percent);
    const QPointF along = directionAt(stroke, percent);
    painter.setPen(QPen(Qt::black, tick_width, Qt::SolidLine, Qt::FlatCap));
    if (fraction >= 1.0) {
        const QPointF onward = directionAt(next_stroke, 0.0);
        const double turn_cosine = QPointF::dotProduct(along, onward);
        if (turn_cosine < corner_cosine) {
            const QPointF outward = along - onward;
            const QPointF unit = outward / std::hypot(outward.x(), outward.y());
            painter.drawLine(at - unit * spur_inner_length, at + unit * spur_outer_length);
            return;
        }
    }
    const QPointF across = QPointF(-along.y(), along.x()) * tick_half_length;
    painter.drawLine(at - across, at + across);
}

// Draws a pattern with its down-stroke's top at (x, top); notes[i] ticks on stroke i, spread
// evenly along it with the last one on the stroke's end, where its beat falls. The pattern is
// a loop: the last stroke ends where the first begins.
void drawPattern(QPainter& painter, const std::vector<int>& notes, double x, double top,
                 double height, double lateral_scale) {
    const QTransform place(height * lateral_scale, 0, 0, height, x, top);
    std::vector<QPainterPath> strokes = beatPatternStrokes(static_cast<int>(notes.size()));
    for (QPainterPath& stroke : strokes) {
        stroke = place.map(stroke);
    }
    painter.setPen(QPen(Qt::black, stroke_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const QPainterPath& stroke : strokes) {
        painter.drawPath(stroke);
    }
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const QPainterPath& next = strokes[(i + 1) % strokes.size()];
        for (int note = 1; note <= notes[i]; ++note) {
            const double even = static_cast<double>(note) / notes[i];
            const double fraction = note < notes[i] ? clearFraction(strokes, i, even) : even;
            drawTick(painter, strokes[i], fraction, next);
        }
    }
}

void drawPlus(QPainter& painter, QPoint centre) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const int half = plus_thickness / 2;
    painter.drawRect(centre.x() - plus_arm, centre.y() - half, 2 * plus_arm, plus_thickness);
    painter.drawRect(centre.x() - half, centre.y() - plus_arm, plus_thickness, 2 * plus_arm);
}

// Draws text with its top-left (or top-centre) at the given point, the top being the digits' top.
void drawLettering(QPainter& painter, const QFont& font, const QString& text, int x, int top,
                   bool centred) {
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    const int cap_height = metrics.tightBoundingRect(QStringLiteral("0")).height();
    const int left = centred ? x - metrics.horizontalAdvance(text) / 2 : x;
    painter.drawText(left, top + cap_height, text);
}

void drawCellArtwork(QPainter& painter, int metre, const QString& family) {
    const CellFrame frame = cellFrame(metre);
    const CellContent& content = cell_contents[static_cast<std::size_t>(metre - 1)];
    const QFont beats_font = boldFont(family, beats_font_px);
    const QFont grouping_font = boldFont(family, grouping_font_px);
    const QString beats = QString::number(content.beats);
    const QString grouping = QString::fromUtf8(content.grouping);

    painter.save();
    painter.translate(frame.left, frame.top);
    painter.setClipRect(artwork_margin, artwork_margin, outline_width - 2 * artwork_margin,
                        outline_height - 2 * artwork_margin);

    if (metre >= first_paired_metre && metre <= last_paired_metre) {
        // Two bars side by side: the first group's pattern, a plus, the second group's pattern.
        const int first = content.grouping[0] - '0';
        const int second = content.grouping[2] - '0';
        const double first_x = first == 2 ? 11.0 : 9.0;
        const int plus_x = first == 2 ? 39 : 45;
        const double second_x = first == 2 ? 53.0 : 59.0;
        const int plus_y = static_cast<int>(pair_pattern_top + pair_pattern_height * 0.55);
        drawPattern(painter, std::vector<int>(first, 1), first_x, pair_pattern_top,
                    pair_pattern_height, pair_lateral_scale);
        drawPlus(painter, QPoint(plus_x, plus_y));
        drawPattern(painter, std::vector<int>(second, 1), second_x, pair_pattern_top,
                    pair_pattern_height, pair_lateral_scale);
        drawLettering(painter, beats_font, beats, plus_x, lettering_top, true);
        drawLettering(painter, grouping_font, grouping,
                      static_cast<int>(second_x) + grouping_gap, lettering_top, false);
    } else if (content.beats == 1) {
        drawPattern(painter, {1}, oval_centre_x, pattern_top, pattern_height, 1.0);
        drawLettering(painter, beats_font, beats, beats_left, lettering_top, false);
    } else {
        drawPattern(painter, notesPerStroke(content), down_stroke_x, pattern_top, pattern_height,
                    1.0);
        drawLettering(painter, beats_font, beats, beats_left, lettering_top, false);
        drawLettering(painter, grouping_font, grouping,
                      static_cast<int>(down_stroke_x) + grouping_gap, lettering_top, false);
    }
    painter.restore();
}

// Background, cards and shadows, set pixel by pixel so that the geometry is exact.
void drawCards(QImage& image) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, backgroundIsBlack(x, y) ? black : white);
        }
    }
    for (int metre = 1; metre <= cell_count; ++metre) {
        const CellFrame cell = cellFrame(metre);
        for (int y = cell.top - shadow_thickness; y <= cell.bottom; ++y) {
            for (int x = cell.left; x <= cell.right + shadow_thickness; ++x) {
                const bool on_card = x <= cell.right && y >= cell.top;
                const bool on_outline = x == cell.left || x == cell.right || y == cell.top ||
                                        y == cell.bottom;
                if (on_card) {
                    image.setPixel(x, y, on_outline ? black : white);
                } else if (inShadow(cell, x, y)) {
                    image.setPixel(x, y, black);
                }
            }
        }
    }
}

}  // namespace

QImage drawBoardPicture(const QString& bold_family) {
    QImage canvas(width, height, QImage::Format_RGB32);
    drawCards(canvas);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        for (int metre = 1; metre <= cell_count; ++metre) {
            drawCellArtwork(painter, metre, bold_family);
        }
    }
    // Any colour the painter may have mixed is forced to black or white.
    QImage board(width, height, QImage::Format_Mono);
    board.setColorTable({white, black});
    // Clears the padding bits after each row's last pixel too, which the PNG writer stores.
    board.fill(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            board.setPixel(x, y, qGray(canvas.pixel(x, y)) < 128 ? 1 : 0);
        }
    }
    return board;
}

}  // namespace battues::board
