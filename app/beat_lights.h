#pragma once
// The beat lights: during a replay of a closed question, each click lights its tick on the
// answer's highlighted drawing at the moment it is heard, one light at a time.

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "board/cell_drawing.h"
#include "common/clock.h"
#include "exercise/beat_light_sequence.h"
#include "exercise/window_layout.h"
#include "rhythm/playback_watcher.h"

namespace battues {

// One light: a filled disc, in the board picture's coordinates.
struct BeatMark {
    QPointF centre;
    double radius;
    bool operator==(const BeatMark&) const = default;
};

namespace beat_light {
// The shared light colour (window_layout.h), in Qt's terms.
inline const QColor colour(window_layout::beat_light_colour.red, window_layout::beat_light_colour.green,
                           window_layout::beat_light_colour.blue);
}  // namespace beat_light

// A transparent layer over the board picture that paints the current light, if any. It takes
// no presses: they go to whatever lies under it.
class BeatLightLayer final : public QWidget {
public:
    BeatLightLayer(QWidget* parent, const QRect& board_geometry);

    // GUI thread. Shows `mark` instead of the previous one, or nothing, and has it on screen
    // before returning: only the squares of the two marks are repainted, at once, and no other
    // window message is handled, so this is safe between two notes of a playback.
    void showMark(std::optional<BeatMark> mark);
    const std::optional<BeatMark>& mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QRect squareOf(const BeatMark& mark);
    std::optional<BeatMark> mark_;
};

// The lights of exercise/beat_light_sequence.h on the Qt window: the drawing's ticks from
// board/cell_drawing, a layer over the board that paints them, Qt timers for the steps due
// after a playback.
class BeatLights final : public BeatLightBoard {
public:
    // Runs `step` from the event loop once the timeline reaches `due`.
    using Deferred = std::function<void(TimelinePoint due, std::function<void()> step)>;

    // The layer covers `board_geometry` of `window`; lights are shown only while `highlight`
    // is visible. Steps after a playback (the closing note) wait on a precise Qt timer.
    BeatLights(QWidget* window, const QRect& board_geometry, const QWidget& highlight,
               Clock& clock);

    // GUI thread. The watcher of a replay over metre m's highlighted cell, or nothing when the
    // highlight is hidden or m is not on the board.
    PlaybackWatcher* forReplayOf(int metre) { return sequence_.forReplayOf(metre); }
    // GUI thread. Lays out the drawing of the cell the highlight now covers, soon, from the
    // event loop, so that a replay's first light needs no work at its note's time.
    void prepareHighlightedCell();
    // GUI thread. Removes the light and forgets the steps still due.
    void clear() { sequence_.clear(); }
    // Replaces how the steps after a playback are scheduled (tests run them in virtual time).
    void setDeferred(Deferred later) { later_ = std::move(later); }
    BeatLightLayer& layer() { return *layer_; }

    // BeatLightBoard, all on the GUI thread.
    bool highlightShown() const override { return highlight_.isVisible(); }
    std::optional<TickPoint> tickOf(int metre, int group, int note) override;
    int tickCount(int metre) override;
    void showLight(std::optional<BeatLight> light) override;
    void later(TimelinePoint due, std::function<void()> step) override { later_(due, std::move(step)); }

private:
    // Metre m's drawing, laid out when first needed: when the highlight was shown, failing that
    // at the first light rather than before the replay, so the first note is never held back.
    const board::CellDrawing& drawingOf(int metre);

    BeatLightLayer* layer_;
    const QWidget& highlight_;
    Deferred later_;
    BeatLightSequence sequence_{*this};
    int drawn_metre_ = 0;
    std::optional<board::CellDrawing> drawing_;
};

}  // namespace battues
