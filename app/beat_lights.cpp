/*
 * Paints one orange disc at a time over the answer's drawing and schedules the steps that fall due
 * after a playback. A note's tick is looked up in the cell's drawing and turned into picture
 * coordinates, which are also those of the transparent layer lying exactly over the board. The
 * last drawing is kept, so it is laid out again only when the metre changes.
 */
#include "app/beat_lights.h"

#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <algorithm>

#include "exercise/answer_board.h"
#include "rhythm/metre_catalogue.h"

namespace battues {

namespace {

// Antialiased edges reach a little beyond the disc.
constexpr int edge_margin = 1;

}  // namespace

BeatLightLayer::BeatLightLayer(QWidget* parent, const QRect& board_geometry) : QWidget(parent) {
    setGeometry(board_geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

// The whole-pixel square round the disc, widened by the margin: centre (10, 10) with radius 3
// spans 7 to 13 and becomes 8 x 8 pixels from (6, 6).
QRect BeatLightLayer::squareOf(const BeatMark& mark) {
    const QPointF half(mark.radius, mark.radius);
    return QRectF(mark.centre - half, mark.centre + half)
        .toAlignedRect()
        .adjusted(-edge_margin, -edge_margin, edge_margin, edge_margin);
}

void BeatLightLayer::showMark(std::optional<BeatMark> mark) {
    if (mark == mark_) return;
    // The old square counts too: without it the previous disc would stay on screen.
    QRegion changed;
    if (mark_) changed += squareOf(*mark_);
    if (mark) changed += squareOf(*mark);
    mark_ = mark;
    // A synchronous repaint: the thread may sleep right after, with no event loop to paint.
    repaint(changed);
}

void BeatLightLayer::paintEvent(QPaintEvent*) {
    if (!mark_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(beat_light::colour);
    painter.drawEllipse(mark_->centre, mark_->radius, mark_->radius);
}

BeatLights::BeatLights(QWidget* window, const QRect& board_geometry, const QWidget& highlight,
                       Clock& clock)
    : layer_(new BeatLightLayer(window, board_geometry)), highlight_(highlight) {
    later_ = [this, &clock](TimelinePoint due, std::function<void()> step) {
        // Rounded up so that a step is not run early: 1.2 ms left waits 2 ms, and a time already
        // past waits 0.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - clock.timelineNow());
        QTimer::singleShot(std::max<std::chrono::milliseconds::rep>(0, wait.count()),
                           Qt::PreciseTimer, layer_, std::move(step));
    };
}

void BeatLights::prepareHighlightedCell() {
    QTimer::singleShot(0, layer_, [this] {
        if (!highlight_.isVisible()) return;
        // Read when the timer fires, so moves of the highlight made after the call still count. A
        // highlight at (114, 100) over a board at (10, 17) gives (104, 83).
        const QPoint corner = highlight_.pos() - layer_->pos();
        const int metre = boardCellAt(corner.x(), corner.y());
        if (metre < 1 || metre > metre_count) return;
        drawingOf(metre);
    });
}

const board::CellDrawing& BeatLights::drawingOf(int metre) {
    // The returned reference holds only until another metre is asked for, which replaces the
    // drawing.
    if (metre != drawn_metre_ || !drawing_) {
        drawing_ = board::cellDrawing(metre);
        drawn_metre_ = metre;
    }
    return *drawing_;
}

std::optional<TickPoint> BeatLights::tickOf(int metre, int group, int note) {
    const std::optional<board::BeatTick> tick = board::tickForNote(drawingOf(metre), group, note);
    if (!tick) return std::nullopt;
    const QPointF at = board::cellToPicture(metre, tick->at);
    return TickPoint{at.x(), at.y()};
}

int BeatLights::tickCount(int metre) { return static_cast<int>(drawingOf(metre).ticks.size()); }

void BeatLights::showLight(std::optional<BeatLight> light) {
    if (!light) {
        layer_->showMark(std::nullopt);
        return;
    }
    layer_->showMark(BeatMark{QPointF(light->x, light->y), light->radius});
}

}  // namespace battues
