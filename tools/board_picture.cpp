#include "board_picture.h"

#include "board/board_geometry.h"
#include "board/cell_drawing.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>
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
// Strokes meeting at more than this turn (cosine of 30 degrees) make a corner.
constexpr double corner_cosine = 0.866;
constexpr int plus_arm = 7;        // from the plus sign's centre to the end of an arm
constexpr int plus_thickness = 4;

QFont boldFont(const QString& family, int pixel_size) {
    QFont font(family);
    font.setPixelSize(pixel_size);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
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

// Draws one placed pattern of the cell and its ticks. The pattern is a loop: the last stroke
// ends where the first begins.
void drawPattern(QPainter& painter, const CellDrawing& drawing, std::size_t index) {
    const std::vector<QPainterPath>& strokes = drawing.patterns[index].strokes;
    painter.setPen(QPen(Qt::black, stroke_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const QPainterPath& stroke : strokes) {
        painter.drawPath(stroke);
    }
    for (const BeatTick& tick : drawing.ticks) {
        if (tick.pattern == index) {
            drawTick(painter, strokes[tick.stroke], tick.fraction,
                     strokes[(tick.stroke + 1) % strokes.size()]);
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
    const CellContent& content = cellContent(metre);
    const CellDrawing drawing = cellDrawing(metre);
    const QString grouping = QString::fromUtf8(content.grouping);

    painter.save();
    painter.translate(frame.left, frame.top);
    painter.setClipRect(artwork_margin, artwork_margin, outline_width - 2 * artwork_margin,
                        outline_height - 2 * artwork_margin);
    for (std::size_t i = 0; i < drawing.patterns.size(); ++i) {
        drawPattern(painter, drawing, i);
        // The plus joins the two bars of a pair.
        if (i == 0 && drawing.plus_centre) drawPlus(painter, *drawing.plus_centre);
    }
    drawLettering(painter, boldFont(family, beats_font_px), QString::number(content.beats),
                  drawing.beats_x, drawing.lettering_top, drawing.beats_centred);
    if (!grouping.isEmpty()) {
        drawLettering(painter, boldFont(family, grouping_font_px), grouping, drawing.grouping_x,
                      drawing.lettering_top, false);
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
