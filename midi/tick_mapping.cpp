#include "midi/tick_mapping.h"

namespace battues {

void TickMapping::anchor(TimelinePoint at, Tick tick) {
    anchor_time_ = at;
    anchor_tick_ = tick;
}

TickMapping::Tick TickMapping::tickFor(TimelinePoint when, Tick current) const {
    using namespace std::chrono;
    // Nearest millisecond, so that stamps a whole number of ms apart stay exactly that far apart.
    const auto offset = duration_cast<microseconds>(when - anchor_time_ + latency_).count();
    const std::int64_t offset_ms = offset >= 0 ? (offset + 500) / 1000 : -((-offset + 500) / 1000);
    const Tick mapped = anchor_tick_ + static_cast<Tick>(offset_ms);
    // Signed difference: correct across the wrap of the unsigned tick counter.
    const auto ahead = static_cast<std::int32_t>(mapped - current);
    return ahead < 0 ? current : mapped;
}

}  // namespace battues
