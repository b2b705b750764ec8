#pragma once
// Where a message stamped on the sender's timeline plays on the sequencer, whose ticks are
// milliseconds of rendered audio, and whether the output still keeps to that mapping.
//
// The mapping is one anchor (an instant and the tick rendered then) plus the schedule's own
// spacing, so notes keep exactly the spacing of their stamps. The output renders in bursts of
// one period, so the tick seen at a given instant leads the anchor's line by an amount that
// moves over a range of one period (a sawtooth). The output has drifted when the tick falls
// more than a period below the bottom of that sawtooth, that is more than two periods (and
// never less than shortest_stall) below the highest lead seen since the anchor (a slow
// start, a stall, an
// underrun, a paused server: later notes would sound late), or when it leads by so much that a
// note sent now would land behind it (it caught up or skipped ahead: notes would be dropped).
// A lead within the latency changes nothing audible between notes, so it is left alone.

#include <chrono>
#include <cstdint>

#include "common/clock.h"

namespace battues {

class TickMapping {
public:
    using Tick = std::uint32_t;

    // `latency`: how far behind its stamp every message sounds; it must exceed how far ahead of
    // the present the audio output renders, or messages would reach the synth after their time.
    explicit TickMapping(std::chrono::milliseconds latency) : latency_(latency) {}

    // Fixes the mapping: the instant `at` corresponds to sequencer tick `tick`, and every
    // message sounds `delay` later than its stamp plus the latency.
    void anchor(TimelinePoint at, Tick tick, std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    // The tick at which a message stamped `when` plays: its place on the mapping plus the
    // latency, rounded to the nearest millisecond so that stamps a whole number of ms apart stay
    // exactly that far apart. Tick arithmetic wraps like the sequencer's own unsigned ticks.
    Tick tickFor(TimelinePoint when) const;

    // Notes that the sequencer stood at `current` at the instant `now`, and tells whether it has
    // fallen behind the mapping by more than `period` or run ahead of the latency (see above).
    bool drifted(TimelinePoint now, Tick current, std::chrono::milliseconds period);

    // The instant at which a message stamped `when` sounds (its stamp plus latency and delay).
    TimelinePoint soundingTime(TimelinePoint when) const { return when + latency_ + delay_; }

    std::chrono::milliseconds latency() const { return latency_; }
    std::chrono::milliseconds delay() const { return delay_; }

    // Signed distance from `from` to `to` in ticks, correct across the counter's wrap.
    static std::int32_t ticksBetween(Tick from, Tick to) { return static_cast<std::int32_t>(to - from); }

    // Slack beyond a period before a drift counts, for the jitter of reading the tick and the clock.
    static constexpr std::chrono::milliseconds reading_slack{5};
    // Sound servers take audio in blocks of their own: PulseAudio's null sink and PipeWire were
    // seen taking up to 36 ms at once from a stream of 10.7 ms periods. A fall below the
    // sawtooth's top shorter than this is no stall.
    static constexpr std::chrono::milliseconds shortest_stall{50};

private:
    std::int64_t leadAt(TimelinePoint now, Tick current) const;

    std::chrono::milliseconds latency_;
    TimelinePoint anchor_time_{};
    Tick anchor_tick_ = 0;
    std::chrono::milliseconds delay_{0};
    bool observed_ = false;
    std::int64_t highest_lead_ = 0;
};

}  // namespace battues
