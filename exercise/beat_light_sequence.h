#pragma once
// The beat lights, as every window shows them: during a replay of a closed question, each
// click lights its tick on the answer's highlighted drawing at the moment it is heard, one
// light at a time. A window says where a drawing's ticks lie, paints the light and runs the
// steps due after a playback; the order and timing of the lights are decided here.

#include <chrono>
#include <functional>
#include <optional>

#include "common/clock.h"
#include "rhythm/playback_watcher.h"

namespace battues {

namespace beat_light {
// As distinct as the three pitches: the cycle's first note, a group's first note, the others.
inline constexpr double cycle_radius = 6.5;
inline constexpr double group_radius = 4.5;
inline constexpr double plain_radius = 3.0;
// A cell with one tick (one beat) would show one steady light: it goes out this share of the
// way to the next note, so that every click is seen.
inline constexpr double lone_tick_lit_share = 0.5;
}  // namespace beat_light

// One light: a filled disc, in the board picture's pixels.
struct BeatLight {
    double x = 0;
    double y = 0;
    double radius = 0;
    bool operator==(const BeatLight&) const = default;
};

// A tick of a drawing, in the board picture's pixels.
struct TickPoint {
    double x = 0;
    double y = 0;
};

// What a window gives the lights. All on the GUI thread.
class BeatLightBoard {
public:
    virtual ~BeatLightBoard() = default;
    // Whether the highlight is shown (over the cell of the metre replayed).
    virtual bool highlightShown() const = 0;
    // Where metre m's drawing (1..30) has the tick of note `note` of group `group`, or nothing.
    virtual std::optional<TickPoint> tickOf(int metre, int group, int note) = 0;
    // How many ticks metre m's drawing has.
    virtual int tickCount(int metre) = 0;
    // Shows `light` instead of the previous one, or nothing, on screen before it returns and
    // without handling any other window message, so that it is safe between two notes.
    virtual void showLight(std::optional<BeatLight> light) = 0;
    // Runs `step` from the window's message loop once the timeline reaches `due`.
    virtual void later(TimelinePoint due, std::function<void()> step) = 0;
};

class BeatLightSequence final : public PlaybackWatcher {
public:
    explicit BeatLightSequence(BeatLightBoard& board) : board_(board) {}

    // The watcher of a replay over metre m's highlighted cell, or nothing when the highlight
    // is hidden or m is not on the board.
    PlaybackWatcher* forReplayOf(int metre);
    // The metre of the last replay lit, 0 before any.
    int metre() const { return metre_; }
    // Removes the light and forgets the steps still due.
    void clear();

    std::optional<TimelinePoint> noteHeard(const HeardNote& note, TimelinePoint next_sent) override;
    void lightOut() override;
    void closingNoteSent(const HeardNote& note, std::chrono::milliseconds beat) override;
    void playbackStopped() override;

private:
    void show(const HeardNote& note);

    BeatLightBoard& board_;
    int metre_ = 0;
    // Moves on at every change, so a step scheduled for an older light does nothing.
    unsigned generation_ = 0;
};

}  // namespace battues
