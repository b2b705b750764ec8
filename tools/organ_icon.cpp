#include "organ_icon.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace battues::icon {

namespace {

const QColor outline(16, 24, 56);
const QColor pipe_blue(40, 96, 216);
const QColor pipe_blue_light(110, 160, 245);
const QColor pipe_blue_dark(24, 60, 150);
const QColor pipe_white(250, 250, 250);
const QColor pipe_white_shade(196, 202, 214);
const QColor wood(128, 72, 32);
const QColor wood_light(170, 104, 52);
const QColor key_white(255, 255, 255);
const QColor key_black(20, 20, 20);

// Proportions of the drawing, as fractions of the icon's side.
constexpr double keyboard_share = 0.25;
constexpr double band_share = 0.09;
constexpr double shortest_pipe_drop = 0.42;  // how far below the tallest the outer pipes start
constexpr double foot_share = 0.30;          // of a pipe's length, the tapering foot below its mouth
constexpr int smallest_detailed_size = 48;   // from here on, feet taper and pipes are shaded
constexpr int smallest_keys_with_black = 4;  // height of the key faces, in pixels

// Every length of the drawing in whole pixels for one icon size.
struct Layout {
    int size;
    int line;         // outline thickness
    int margin;
    int pipe_count;
    int pipe_pitch;   // from one pipe's left outline to the next one's
    int field_left;
    int field_right;  // one past the last outline pixel
    int band_top;
    int band_bottom;  // one past
    int keyboard_bottom;  // one past
};

Layout layoutFor(int size) {
    Layout layout{};
    layout.size = size;
    layout.line = std::max(1, size / 40);
    layout.margin = size >= 32 ? static_cast<int>(std::lround(size / 32.0)) : 0;
    layout.pipe_count = size < 32 ? 5 : (size <= 64 ? 7 : 9);
    const int usable = size - 2 * layout.margin - layout.line;
    layout.pipe_pitch = usable / layout.pipe_count;
    const int field_width = layout.pipe_pitch * layout.pipe_count + layout.line;
    layout.field_left = (size - field_width) / 2;
    layout.field_right = layout.field_left + field_width;
    layout.keyboard_bottom = size - layout.margin;
    const int keyboard_height = static_cast<int>(std::lround(size * keyboard_share));
    const int band_height = std::max(2, static_cast<int>(std::lround(size * band_share)));
    layout.band_bottom = layout.keyboard_bottom - keyboard_height;
    layout.band_top = layout.band_bottom - band_height;
    return layout;
}

// A rectangle in whole pixels, drawn as its outline colour with the fill inset by the line.
void outlinedBox(QPainter& painter, const QRect& box, int line, const QColor& fill) {
    painter.fillRect(box, outline);
    painter.fillRect(box.adjusted(line, line, -line, -line), fill);
}

void drawPipes(QPainter& painter, const Layout& l) {
    const int centre = l.pipe_count / 2;
    const int bottom = l.band_top + l.line;  // pipes stand on the band, sharing its top line
    const int tallest_length = bottom - l.margin;
    const bool detailed = l.size >= smallest_detailed_size;
    for (int i = 0; i < l.pipe_count; ++i) {
        const double distance = static_cast<double>(std::abs(i - centre)) / centre;
        const int top = l.margin + static_cast<int>(std::lround(tallest_length * shortest_pipe_drop *
                                                                distance));
        const int left = l.field_left + i * l.pipe_pitch;
        const int right = left + l.pipe_pitch + l.line;  // one past; neighbours share a line
        const bool blue = i % 2 == 0;
        const QColor& body = blue ? pipe_blue : pipe_white;
        const int length = bottom - top;
        const int mouth = bottom - std::max(2, static_cast<int>(std::lround(length * foot_share)));
        const int fill = l.pipe_pitch - l.line;

        if (detailed) {
            // The body down to the mouth, then a foot narrowing to a third of the width.
            outlinedBox(painter, QRect(QPoint(left, top), QPoint(right - 1, mouth)), l.line, body);
            const int taper = fill / 3;
            const QPolygon foot({QPoint(left, mouth), QPoint(right - 1, mouth),
                                 QPoint(right - 1 - taper, bottom - 1), QPoint(left + taper, bottom - 1)});
            painter.setPen(Qt::NoPen);
            painter.setBrush(outline);
            painter.drawPolygon(foot);
            const QPolygon foot_fill({QPoint(left + l.line, mouth), QPoint(right - 1 - l.line, mouth),
                                      QPoint(right - 1 - taper - l.line, bottom - 1 - l.line),
                                      QPoint(left + taper + l.line, bottom - 1 - l.line)});
            painter.setBrush(blue ? pipe_blue_dark : pipe_white_shade);
            painter.drawPolygon(foot_fill);
            // Cylinder shading: a light stripe left of the middle, a shade along the right.
            const int stripe = std::max(1, fill / 6);
            const int inner_top = top + l.line;
            const int inner_bottom = mouth - 1;
            painter.fillRect(QRect(QPoint(left + l.line + fill / 4, inner_top),
                                   QPoint(left + l.line + fill / 4 + stripe - 1, inner_bottom)),
                             blue ? pipe_blue_light : key_white);
            painter.fillRect(QRect(QPoint(right - l.line - stripe, inner_top),
                                   QPoint(right - l.line - 1, inner_bottom)),
                             blue ? pipe_blue_dark : pipe_white_shade);
            // The mouth, a dark slot across the top of the foot.
            const int mouth_height = std::max(l.line, l.size / 48);
            painter.fillRect(QRect(left + l.line + fill / 4, mouth - mouth_height - l.line,
                                   fill - fill / 2, mouth_height),
                             outline);
        } else {
            outlinedBox(painter, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), l.line, body);
            if (length >= 8 && fill >= 2) {
                painter.fillRect(QRect(left + l.line, mouth, fill, l.line), outline);
            }
        }
    }
}

void drawBand(QPainter& painter, const Layout& l) {
    const QRect band(QPoint(l.field_left, l.band_top), QPoint(l.field_right - 1, l.band_bottom));
    outlinedBox(painter, band, l.line, wood);
    if (band.height() - 2 * l.line >= 3) {
        painter.fillRect(QRect(band.left() + l.line, band.top() + l.line,
                               band.width() - 2 * l.line, std::max(1, band.height() / 5)),
                         wood_light);
    }
}

void drawKeyboard(QPainter& painter, const Layout& l) {
    const int top = l.band_bottom;  // shares the band's bottom line
    const int bottom = l.keyboard_bottom - 1;
    const QRect keyboard(QPoint(l.field_left, top), QPoint(l.field_right - 1, bottom));
    painter.fillRect(keyboard, outline);
    const int key_pitch = std::max(l.size >= 32 ? 4 : 3, static_cast<int>(std::lround(l.size / 10.0)));
    const int keys = (keyboard.width() - l.line) / key_pitch;
    const int left = l.field_left + (keyboard.width() - l.line - keys * key_pitch) / 2;
    const int face_top = top + l.line;
    const int face_bottom = bottom - l.line;
    for (int k = 0; k < keys; ++k) {
        painter.fillRect(QRect(QPoint(left + k * key_pitch + l.line, face_top),
                               QPoint(left + (k + 1) * key_pitch - 1, face_bottom)),
                         key_white);
    }
    // Black keys follow the octave: after C, D, F, G and A. They stand over the line between
    // two white keys, reaching into the key on the left when the keys are very narrow.
    const int face_height = face_bottom - face_top + 1;
    if (face_height < smallest_keys_with_black) {
        return;
    }
    const int black_width = key_pitch <= 3 ? 2 : std::max(3, key_pitch * 3 / 5) | 1;
    const int black_bottom = face_top + face_height * 3 / 5 - 1;
    for (int k = 0; k + 1 < keys; ++k) {
        const int in_octave = k % 7;
        if (in_octave == 2 || in_octave == 6) {
            continue;
        }
        const int separator = left + (k + 1) * key_pitch + l.line / 2;
        const int black_left = key_pitch <= 3 ? separator - 1 : separator - black_width / 2;
        painter.fillRect(QRect(QPoint(black_left, face_top),
                               QPoint(black_left + black_width - 1, black_bottom)),
                         key_black);
    }
}

}  // namespace

QImage drawOrganIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const Layout layout = layoutFor(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawPipes(painter, layout);
    drawBand(painter, layout);
    drawKeyboard(painter, layout);
    painter.end();
    return image;
}

}  // namespace battues::icon
