#pragma once
// The beat lights: during a replay of a closed question, each click lights its tick on the
// answer's highlighted drawing at the moment it is heard, one light at a time.

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "board/cell_drawing.h"
#include "common/clock.h"
#include "rhythm/playback_watcher.h"

namespace battues {

// One light: a filled disc, in the board picture's coordinates.
struct BeatMark {
    QPointF centre;
    double radius;
    bool operator==(const BeatMark&) const = default;
};

namespace beat_light {
// As distinct as the three pitches: the cycle's first note, a group's first note, the others.
inline constexpr double cycle_radius = 6.5;
inline constexpr double group_radius = 4.5;
inline constexpr double plain_radius = 3.0;
// Orange stands out on both the black and the white of an inverted cell.
inline const QColor colour(255, 140, 0);
// A cell with one tick (one beat) would show one steady light: it goes out this share of the
// way to the next note, so that every click is seen.
inline constexpr double lone_tick_lit_share = 0.5;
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

class BeatLights final : public PlaybackWatcher {
public:
    // Runs `step` from the event loop once the timeline reaches `due`.
    using Deferred = std::function<void(TimelinePoint due, std::function<void()> step)>;

    // The layer covers `board_geometry` of `window`; lights are shown only while `highlight`
    // is visible. Steps after a playback (the closing note) wait on a precise Qt timer.
    BeatLights(QWidget* window, const QRect& board_geometry, const QWidget& highlight,
               Clock& clock);

    // GUI thread. The watcher of a replay over metre m's highlighted cell, or nothing when the
    // highlight is hidden or m is not on the board.
    PlaybackWatcher* forReplayOf(int metre);
    // GUI thread. Lays out the drawing of the cell the highlight now covers, soon, from the
    // event loop, so that a replay's first light needs no work at its note's time.
    void prepareHighlightedCell();
    // GUI thread. Removes the light and forgets the steps still due.
    void clear();
    // Replaces how the steps after a playback are scheduled (tests run them in virtual time).
    void setDeferred(Deferred later) { later_ = std::move(later); }
    BeatLightLayer& layer() { return *layer_; }

    // PlaybackWatcher, all on the GUI thread.
    std::optional<TimelinePoint> noteHeard(const HeardNote& note, TimelinePoint next_sent) override;
    void lightOut() override;
    void closingNoteSent(const HeardNote& note, std::chrono::milliseconds beat) override;
    void playbackStopped() override;

private:
    void show(const HeardNote& note);

    BeatLightLayer* layer_;
    const QWidget& highlight_;
    Deferred later_;
    int metre_ = 0;
    std::optional<board::CellDrawing> drawing_;
    // Moves on at every change, so a step scheduled for an older light does nothing.
    unsigned generation_ = 0;
};

}  // namespace battues
