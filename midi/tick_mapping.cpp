#include "midi/tick_mapping.h"

#include <algorithm>

namespace battues {

namespace {
constexpr std::int64_t us_per_ms = 1000;
constexpr std::int64_t half_ms_in_us = 500;

std::int64_t roundedMs(std::chrono::microseconds offset) {
    const auto us = offset.count();
    return us >= 0 ? (us + half_ms_in_us) / us_per_ms : -((-us + half_ms_in_us) / us_per_ms);
}
}  // namespace

void TickMapping::anchor(TimelinePoint at, Tick tick, std::chrono::milliseconds delay) {
    anchor_time_ = at;
    anchor_tick_ = tick;
    delay_ = delay;
    observed_ = false;  // the anchor's own reading is where the sawtooth starts, not its range
}

TickMapping::Tick TickMapping::tickFor(TimelinePoint when) const {
    using namespace std::chrono;
    const auto offset = duration_cast<microseconds>(when - anchor_time_ + latency_ + delay_);
    return anchor_tick_ + static_cast<Tick>(roundedMs(offset));
}

std::int64_t TickMapping::leadAt(TimelinePoint now, Tick current) const {
    using namespace std::chrono;
    const auto expected = anchor_tick_ + static_cast<Tick>(roundedMs(duration_cast<microseconds>(now - anchor_time_)));
    return ticksBetween(expected, current);
}

bool TickMapping::drifted(TimelinePoint now, Tick current, std::chrono::milliseconds period) {
    const std::int64_t lead = leadAt(now, current);
    if (!observed_) {
        observed_ = true;
        highest_lead_ = lead;
    }
    // The sawtooth itself spans a period below its top; beyond that, the output is behind.
    // The server may take several periods at a time, so never less than shortest_stall.
    const auto behind_limit = std::max(2 * period + reading_slack, shortest_stall);
    const bool fell_behind = lead < highest_lead_ - behind_limit.count();
    const bool ran_ahead = lead >= latency_.count();
    highest_lead_ = std::max(highest_lead_, lead);
    return fell_behind || ran_ahead;
}

}  // namespace battues
