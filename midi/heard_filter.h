#pragma once
// Smooths an audio output's reports of what it plays. A server's reports wander around the
// truth (PipeWire's by several ms from one report to the next), while what is heard moves with
// the clock, or slowly away from it when the sound card's clock runs at a rate of its own. The
// filter keeps the offsets (tick heard minus the clock) of the latest readings and tells their
// median: the wander is gone, a slow drift is followed within a few readings.

#include <array>
#include <cstddef>
#include <optional>

#include "common/clock.h"

namespace battues {

class HeardFilter {
public:
    // Forgets every reading: the next ones come from an output started afresh, or one that
    // jumped (a stall).
    void reset() { count_ = 0; }
    // The output said tick `heard` (fractional ms) was being heard at `now`.
    void add(TimelinePoint now, double heard);
    // The tick heard at `now`, from the latest readings; empty before any.
    std::optional<double> heardAt(TimelinePoint now) const;

    // Readings kept: at the watcher's 10 ms, the last 150 ms.
    static constexpr std::size_t window = 15;

private:
    std::array<double, window> offsets_{};
    std::size_t next_ = 0;
    std::size_t count_ = 0;
};

}  // namespace battues
