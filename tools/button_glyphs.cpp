#include "button_glyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace battues::glyphs {

namespace {

const QColor question_yellow(255, 224, 32);
const QColor question_frame(150, 110, 0);
const QColor signal_red(214, 16, 16);
const QColor dark_red(120, 0, 0);
const QColor light_letters(255, 250, 235);
const QColor cone_grey(176, 176, 184);
const QColor cone_shadow(112, 112, 120);
const QColor rim_blue(32, 72, 200);
const QColor cap_blue(70, 130, 235);
const QColor outline_black(0, 0, 0);
const QColor disabled_outline(128, 128, 128);

// A transparent canvas, antialiased: the ground left untouched is what the button sees through.
QImage transparentCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage finished(const QImage& canvas) { return canvas.convertToFormat(QImage::Format_ARGB32); }

void startPainting(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

QFont letteringFont(const QString& family, int pixel_size) {
    QFont font(family);
    font.setPixelSize(pixel_size);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// An X made of two bars crossing in the middle of a square of the given side.
QPainterPath crossShape(QPointF origin, double side, double inset, double bar_width) {
    QPainterPath bars;
    bars.moveTo(origin + QPointF(inset, inset));
    bars.lineTo(origin + QPointF(side - inset, side - inset));
    bars.moveTo(origin + QPointF(side - inset, inset));
    bars.lineTo(origin + QPointF(inset, side - inset));
    QPainterPathStroker stroker;
    stroker.setWidth(bar_width);
    stroker.setCapStyle(Qt::SquareCap);
    return stroker.createStroke(bars).simplified();
}

}  // namespace

QImage drawQuestionGlyph(const QString& bold_family) {
    QImage canvas = transparentCanvas(32, 32);
    QPainter painter(&canvas);
    startPainting(painter);
    painter.setPen(QPen(question_frame, 1.0));
    painter.setBrush(question_yellow);
    painter.drawRect(QRectF(2.5, 2.5, 27, 27));
    painter.setFont(letteringFont(bold_family, 28));
    painter.setPen(signal_red);
    painter.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
    painter.end();
    return finished(canvas);
}

QImage drawStopGlyph(const QString& bold_family) {
    QImage canvas = transparentCanvas(34, 32);
    QPainter painter(&canvas);
    startPainting(painter);
    painter.setPen(QPen(dark_red, 1.2));
    painter.setBrush(signal_red);
    painter.drawEllipse(QPointF(17.0, 16.0), 15.2, 15.2);
    painter.setFont(letteringFont(bold_family, 10));
    painter.setPen(light_letters);
    painter.drawText(QRect(0, 0, 34, 32), Qt::AlignCenter, QStringLiteral("STOP"));
    painter.end();
    return finished(canvas);
}

QImage drawSpeakerGlyph() {
    QImage canvas = transparentCanvas(32, 32);
    QPainter painter(&canvas);
    startPainting(painter);
    painter.setPen(QPen(outline_black, 1.0));

    // The magnet behind the cone.
    painter.setBrush(outline_black);
    painter.drawRoundedRect(QRectF(3.5, 11.5, 7, 9), 1.5, 1.5);

    // The cone, from its narrow back to its rim, which faces right and is seen from the side.
    QPainterPath cone;
    cone.moveTo(10.5, 12.5);
    cone.lineTo(22.0, 3.5);
    cone.cubicTo(QPointF(29.0, 3.5), QPointF(29.0, 28.5), QPointF(22.0, 28.5));
    cone.lineTo(10.5, 19.5);
    cone.closeSubpath();
    QLinearGradient shading(QPointF(0, 4), QPointF(0, 28));
    shading.setColorAt(0.0, cone_grey.lighter(120));
    shading.setColorAt(1.0, cone_shadow);
    painter.setBrush(shading);
    painter.drawPath(cone);

    // The rim, a blue ellipse foreshortened by the angle, and the dust cap at its centre.
    painter.setPen(QPen(outline_black, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rim_blue, 2.4));
    painter.drawEllipse(QRectF(19.0, 4.6, 7.4, 22.8));
    painter.setPen(QPen(outline_black, 0.8));
    painter.drawEllipse(QRectF(17.6, 3.4, 10.2, 25.2));
    painter.setBrush(cap_blue);
    painter.drawEllipse(QRectF(20.4, 12.5, 4.2, 7.0));
    painter.end();
    return finished(canvas);
}

QImage drawQuitGlyph() {
    constexpr double half = 18.0;
    QImage canvas = transparentCanvas(36, 18);
    QPainter painter(&canvas);
    startPainting(painter);
    painter.setPen(QPen(dark_red, 1.0));
    painter.setBrush(signal_red);
    painter.drawPath(crossShape(QPointF(0.0, 0.0), half, 4.0, 3.6));
    painter.setPen(QPen(disabled_outline, 1.0));
    painter.setBrush(Qt::white);
    painter.drawPath(crossShape(QPointF(half, 0.0), half, 4.0, 3.6));
    painter.end();
    return finished(canvas);
}

}  // namespace battues::glyphs
