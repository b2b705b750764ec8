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

double radiusOf(NoteAccent accent) {
    switch (accent) {
        case NoteAccent::Cycle: return beat_light::cycle_radius;
        case NoteAccent::Group: return beat_light::group_radius;
        case NoteAccent::Plain: return beat_light::plain_radius;
    }
    return beat_light::plain_radius;
}

}  // namespace

BeatLightLayer::BeatLightLayer(QWidget* parent, const QRect& board_geometry) : QWidget(parent) {
    setGeometry(board_geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QRect BeatLightLayer::squareOf(const BeatMark& mark) {
    const QPointF half(mark.radius, mark.radius);
    return QRectF(mark.centre - half, mark.centre + half)
        .toAlignedRect()
        .adjusted(-edge_margin, -edge_margin, edge_margin, edge_margin);
}

void BeatLightLayer::showMark(std::optional<BeatMark> mark) {
    if (mark == mark_) return;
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
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - clock.timelineNow());
        QTimer::singleShot(std::max<std::chrono::milliseconds::rep>(0, wait.count()),
                           Qt::PreciseTimer, layer_, std::move(step));
    };
}

PlaybackWatcher* BeatLights::forReplayOf(int metre) {
    if (metre < 1 || metre > metre_count || !highlight_.isVisible()) return nullptr;
    if (metre != metre_) drawing_.reset();
    metre_ = metre;
    return this;
}

void BeatLights::prepareHighlightedCell() {
    QTimer::singleShot(0, layer_, [this] {
        if (!highlight_.isVisible()) return;
        const QPoint corner = highlight_.pos() - layer_->pos();
        const int metre = boardCellAt(corner.x(), corner.y());
        if (metre < 1 || metre > metre_count || (metre == metre_ && drawing_)) return;
        drawing_ = board::cellDrawing(metre);
        metre_ = metre;
    });
}

void BeatLights::clear() {
    ++generation_;
    layer_->showMark(std::nullopt);
}

void BeatLights::show(const HeardNote& note) {
    // A question asked since the replay began has hidden the highlight: nothing may show.
    if (!highlight_.isVisible()) {
        layer_->showMark(std::nullopt);
        return;
    }
    // Laid out when the highlight was shown; failing that, at the first light rather than
    // before the replay, so the first note is never held back.
    if (!drawing_) drawing_ = board::cellDrawing(metre_);
    const std::optional<board::BeatTick> tick = board::tickForNote(*drawing_, note.group, note.note);
    if (!tick) {
        layer_->showMark(std::nullopt);
        return;
    }
    layer_->showMark(BeatMark{board::cellToPicture(metre_, tick->at), radiusOf(note.accent)});
}

std::optional<TimelinePoint> BeatLights::noteHeard(const HeardNote& note, TimelinePoint next_sent) {
    ++generation_;
    show(note);
    if (!drawing_ || drawing_->ticks.size() != 1 || next_sent <= note.heard_at) return std::nullopt;
    const auto lit = std::chrono::duration_cast<TimelinePoint::duration>(
        (next_sent - note.heard_at) * beat_light::lone_tick_lit_share);
    return note.heard_at + lit;
}

void BeatLights::lightOut() { clear(); }

void BeatLights::closingNoteSent(const HeardNote& note, std::chrono::milliseconds beat) {
    // The playback returns now: the closing light and its end come from the event loop.
    const unsigned closing = ++generation_;
    later_(note.heard_at, [this, closing, note] {
        if (generation_ == closing) show(note);
    });
    later_(note.heard_at + beat, [this, closing] {
        if (generation_ == closing) layer_->showMark(std::nullopt);
    });
}

void BeatLights::playbackStopped() { clear(); }

}  // namespace battues
