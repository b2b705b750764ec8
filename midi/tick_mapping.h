#pragma once
// Where a message stamped on the steady-clock timeline plays on FluidSynth's sequencer, whose
// ticks are milliseconds of rendered audio. The mapping is fixed when the audio output starts,
// so notes keep the spacing of their schedule whatever the calling thread's jitter.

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

    // Fixes the mapping: the instant `at` corresponds to sequencer tick `tick`.
    void anchor(TimelinePoint at, Tick tick);

    // The tick at which a message stamped `when` plays: its place on the mapping plus the latency,
    // but never before `current` (the sequencer's present), so nothing is scheduled in the past.
    // Tick arithmetic wraps like the sequencer's own unsigned ticks.
    Tick tickFor(TimelinePoint when, Tick current) const;

    // The instant at which a message stamped `when` sounds (its stamp plus the latency).
    TimelinePoint soundingTime(TimelinePoint when) const { return when + latency_; }

    std::chrono::milliseconds latency() const { return latency_; }

private:
    std::chrono::milliseconds latency_;
    TimelinePoint anchor_time_{};
    Tick anchor_tick_ = 0;
};

}  // namespace battues
