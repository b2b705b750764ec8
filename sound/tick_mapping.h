#pragma once
// Where a message stamped on the sender's timeline plays on the sequencer, whose ticks are
// milliseconds of rendered audio.
//
// The mapping is one anchor (an instant and the tick heard then) plus the schedule's own
// spacing, at the rate at which the output plays ticks (1 tick per ms, or what a card's clock
// of its own makes of it), so notes keep the spacing of their stamps: a message sounds its
// stamp plus the latency plus a delay later, the delay being what a playback that could not
// start in time is late by, as a whole.

#include <chrono>
#include <cstdint>

#include "common/clock.h"

namespace battues {

class TickMapping {
public:
    using Tick = std::uint32_t;

    explicit TickMapping(std::chrono::milliseconds latency) : latency_(latency) {}

    // Fixes the mapping: tick `heard` (fractional) is heard at the instant `at`, and every
    // message sounds `delay` later than its stamp plus the latency.
    void anchor(TimelinePoint at, double heard, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    void setDelay(std::chrono::milliseconds delay) { delay_ = delay; }
    // Ticks heard per ms of the clock, from the next message on.
    void setRate(double rate) { rate_ = rate; }
    // The same, keeping the tick that the instant `now` maps to where it is: what is to come
    // takes the new rate from the present on, and nothing already placed moves by more than
    // the rate's change over the latency (hundredths of a ms).
    void changeRate(TimelinePoint now, double rate);
    double rate() const { return rate_; }

    // The tick at which a message stamped `when` plays, rounded to the nearest millisecond so
    // that stamps a whole number of ms apart stay exactly that far apart. Tick arithmetic wraps
    // like the sequencer's own unsigned ticks.
    Tick tickFor(TimelinePoint when) const;

    // How far the output's heard tick at `now` is ahead of where the anchor puts it, in ms
    // (negative: behind).
    double driftAt(TimelinePoint now, double heard) const;

    // The instant at which a message stamped `when` sounds (its stamp plus latency and delay).
    TimelinePoint soundingTime(TimelinePoint when) const { return when + latency_ + delay_; }

    std::chrono::milliseconds delay() const { return delay_; }

    // Signed distance from `from` to `to` in ticks, correct across the counter's wrap.
    static std::int32_t ticksBetween(Tick from, Tick to) { return static_cast<std::int32_t>(to - from); }

private:
    std::chrono::milliseconds latency_;
    TimelinePoint anchor_time_{};  // the instant at which anchor_tick_ is heard
    Tick anchor_tick_ = 0;
    std::chrono::milliseconds delay_{0};
    double rate_ = 1.0;
};

}  // namespace battues
