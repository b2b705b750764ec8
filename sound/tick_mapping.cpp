/*
 * Converts stamps to sequencer ticks along a straight line through one anchor, an instant paired
 * with a whole tick, with the rate as its slope. Scheduling adds latency and delay to the stamp;
 * the drift measure leaves them out, since it compares what is heard now.
 */
#include "sound/tick_mapping.h"

#include <cmath>

namespace battues {

namespace {
constexpr std::int64_t us_per_ms = 1000;
constexpr std::int64_t half_ms_in_us = 500;

// Halves round away from zero: 1500 us gives 2 and -1500 us gives -2.
std::int64_t roundedMs(std::chrono::microseconds offset) {
    const auto us = offset.count();
    return us >= 0 ? (us + half_ms_in_us) / us_per_ms : -((-us + half_ms_in_us) / us_per_ms);
}

double msBetween(TimelinePoint from, TimelinePoint to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}
}  // namespace

void TickMapping::anchor(TimelinePoint at, double heard, std::chrono::milliseconds delay) {
    // On a whole tick: the instant at which the tick below `heard` was heard.
    const double whole = std::floor(heard);
    // The signed 64-bit step makes a negative or very large tick wrap; a direct conversion from
    // double to unsigned would be undefined there.
    anchor_tick_ = static_cast<Tick>(static_cast<std::int64_t>(whole));
    anchor_time_ = at - std::chrono::duration_cast<TimelinePoint::duration>(
                            std::chrono::duration<double, std::milli>(heard - whole));
    delay_ = delay;
}

void TickMapping::changeRate(TimelinePoint now, double rate) {
    // Uses the old rate, so it must come before rate_ is replaced.
    const double at_now = static_cast<double>(anchor_tick_) + rate_ * msBetween(anchor_time_, now);
    anchor(now, at_now, delay_);
    rate_ = rate;
}

TickMapping::Tick TickMapping::tickFor(TimelinePoint when) const {
    using namespace std::chrono;
    const auto offset = duration_cast<microseconds>(when - anchor_time_ + latency_ + delay_);
    if (rate_ == 1.0) return anchor_tick_ + static_cast<Tick>(roundedMs(offset));
    return anchor_tick_ + static_cast<Tick>(std::llround(rate_ * static_cast<double>(offset.count()) / us_per_ms));
}

double TickMapping::driftAt(TimelinePoint now, double heard) const {
    const double expected = static_cast<double>(anchor_tick_) + rate_ * msBetween(anchor_time_, now);
    // Ticks wrap at 2^32 ms; a heard tick read as a double does not: compare within one turn.
    constexpr double turn = 4294967296.0;
    // Expected 4294967290 and heard 5 differ by -4294967285; adding a turn gives the true drift,
    // 11.
    double drift = std::fmod(heard - expected, turn);
    if (drift > turn / 2) drift -= turn;
    if (drift < -turn / 2) drift += turn;
    return drift;
}

}  // namespace battues
