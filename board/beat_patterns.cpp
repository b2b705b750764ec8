#include "board/beat_patterns.h"

namespace battues::board {

namespace {

const QPointF top(0.0, 0.0);
const QPointF bottom(0.0, 1.0);
// The ictus of the stroke to the right, in the three- and four-beat patterns.
const QPointF right_point(0.80, 0.62);
// The ictus of the stroke to the left, in the four-beat pattern.
const QPointF left_point(-0.62, 0.42);

QPainterPath downStroke() {
    QPainterPath path(top);
    path.lineTo(bottom);
    return path;
}

// The closing stroke of the three- and four-beat patterns: from the right ictus back to the top.
QPainterPath returnFromRight() {
    QPainterPath path(right_point);
    path.cubicTo(QPointF(0.74, 0.28), QPointF(0.38, 0.04), top);
    return path;
}

}  // namespace

std::vector<QPainterPath> beatPatternStrokes(int beats) {
    if (beats == 1) {
        // Drawn from the bottom round to the bottom, so the beat lies where the oval starts and ends.
        constexpr double half_width = 0.28;
        const QRectF outline(-half_width, 0.0, 2 * half_width, 1.0);
        constexpr double bottom_angle = 270.0;
        constexpr double full_turn = 360.0;
        QPainterPath oval;
        oval.arcMoveTo(outline, bottom_angle);
        oval.arcTo(outline, bottom_angle, full_turn);
        return {oval};
    }
    std::vector<QPainterPath> strokes{downStroke()};
    if (beats == 2) {
        // A rebound that swings up to the right and back to where the down-stroke began.
        QPainterPath up(bottom);
        up.cubicTo(QPointF(0.62, 0.98), QPointF(0.68, 0.20), top);
        strokes.push_back(up);
    } else if (beats == 3) {
        QPainterPath across(bottom);
        across.cubicTo(QPointF(0.30, 1.04), QPointF(0.62, 0.92), right_point);
        strokes.push_back(across);
        strokes.push_back(returnFromRight());
    } else if (beats == 4) {
        // Out to the left, then across the down-stroke to the right, then back up.
        QPainterPath left(bottom);
        left.cubicTo(QPointF(-0.42, 1.10), QPointF(-0.72, 0.80), left_point);
        QPainterPath across(left_point);
        across.cubicTo(QPointF(-0.36, 0.86), QPointF(0.36, 0.88), right_point);
        strokes.push_back(left);
        strokes.push_back(across);
        strokes.push_back(returnFromRight());
    }
    return strokes;
}

}  // namespace battues::board
