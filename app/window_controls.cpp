#include "app/window_controls.h"

#include <QMouseEvent>
#include <QPainter>

namespace battues {

SurfaceLabel::SurfaceLabel(QWidget* parent, int left, int top, const QFont& font,
                           const QColor& text, const QColor* background)
    : QLabel(parent) {
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, text);
    if (background != nullptr) {
        colours.setColor(QPalette::Window, *background);
        setAutoFillBackground(true);
    }
    setPalette(colours);
    setTextFormat(Qt::PlainText);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    move(left, top);
}

void SurfaceLabel::setCaption(const QString& text) {
    setText(text);
    adjustSize();
}

void SurfaceLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }

BevelFrame::BevelFrame(QWidget* parent, const QRect& geometry, Style style)
    : QWidget(parent), style_(style) {
    setGeometry(geometry);
}

void BevelFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor shadow(128, 128, 128);
    const QColor light(255, 255, 255);
    const QColor top_left = style_ == Style::Lowered ? shadow : light;
    const QColor bottom_right = style_ == Style::Lowered ? light : shadow;
    const int right = width() - 1;
    const int bottom = height() - 1;
    painter.setPen(top_left);
    painter.drawLine(0, 0, right, 0);
    painter.drawLine(0, 0, 0, bottom);
    painter.setPen(bottom_right);
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, 0, right, bottom);
}

void BevelFrame::mousePressEvent(QMouseEvent* event) { event->accept(); }

BoardPicture::BoardPicture(QWidget* parent, const QRect& geometry, QPixmap picture,
                           std::function<void(int, int)> onPress)
    : QWidget(parent), picture_(std::move(picture)), onPress_(std::move(onPress)) {
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BoardPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);  // unscaled, clipped to the control
}

void BoardPicture::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const QPoint at = event->position().toPoint();
    if (onPress_) onPress_(at.x(), at.y());
}

XorHighlight::XorHighlight(QWidget* parent, const QRect& geometry) : QWidget(parent) {
    setGeometry(geometry);
}

void XorHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(rect(), Qt::white);
}

void XorHighlight::mousePressEvent(QMouseEvent* event) { event->accept(); }

GlyphButton::GlyphButton(QWidget* parent, const QRect& geometry, const QIcon& glyph,
                         QSize glyph_size)
    : QPushButton(parent) {
    setGeometry(geometry);
    setIcon(glyph);
    setIconSize(glyph_size);
}

}  // namespace battues
