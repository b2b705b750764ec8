#pragma once
// A monotonic clock that any thread may read: the present on the steady-clock timeline that the
// playing thread's stamps are taken on. Unlike Clock, it keeps no per-thread timeline, so a
// background thread can read it; tests replace it to run in virtual time.

#include <chrono>

#include "common/clock.h"

namespace battues {

class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    // The present. Called on any thread.
    virtual TimelinePoint now() const = 0;
};

class SteadyMonotonicClock final : public MonotonicClock {
public:
    TimelinePoint now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace battues
