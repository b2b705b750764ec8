#include "app/window_controls.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/board_navigation.h"
#include "board/board_geometry.h"
#include "exercise/window_layout.h"

namespace battues {

namespace {

QColor colourOf(const window_layout::Rgb& rgb, int alpha = 255) {
    return QColor(rgb.red, rgb.green, rgb.blue, alpha);
}

QRect rectOf(const PictureRect& area) {
    return QRect(QPoint(area.left, area.top), QPoint(area.right, area.bottom));
}

}  // namespace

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
    const QColor shadow = colourOf(window_layout::bevel_shadow);
    const QColor light = colourOf(window_layout::bevel_light);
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
                           std::function<void(int, int)> onPress, std::function<bool(int)> asked)
    : QWidget(parent),
      picture_(std::move(picture)),
      onPress_(std::move(onPress)),
      asked_(std::move(asked)) {
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BoardPicture::setFocusCell(int cell) {
    if (cell == focus_cell_) return;
    QRegion changed;
    if (focus_cell_ != no_focus_cell) changed += focusFrameOuter(focus_cell_);
    focus_cell_ = cell;
    if (focus_cell_ != no_focus_cell) changed += focusFrameOuter(focus_cell_);
    // Painted at once: while a metre plays, the next message processing may be a second away.
    repaint(changed);
}

void BoardPicture::pressCell(int cell) {
    const QPoint at = cellPressPoint(cell);
    if (window()->childAt(mapTo(window(), at)) != this) return;
    if (onPress_) onPress_(at.x(), at.y());
}

void BoardPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);  // unscaled, clipped to the control
    const QColor veil = colourOf(window_layout::dimmed_veil, window_layout::dimmed_veil_alpha);
    for (int cell = 1; cell <= board::cell_count; ++cell)
        if (!asked_(cell)) painter.fillRect(rectOf(drawingAreaOf(cell)), veil);
    if (focus_cell_ == no_focus_cell) return;
    const QRect outer = focusFrameOuter(focus_cell_);
    const QRect inner = outer.adjusted(focus_frame_width, focus_frame_width, -focus_frame_width,
                                       -focus_frame_width);
    QRegion band = QRegion(outer).subtracted(QRegion(inner));
    painter.setClipRegion(band);
    painter.fillRect(outer, colourOf(window_layout::focus_frame_colour));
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
    setFocusPolicy(Qt::NoFocus);
}

}  // namespace battues
