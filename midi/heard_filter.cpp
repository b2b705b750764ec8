#include "midi/heard_filter.h"

#include <algorithm>
#include <chrono>

namespace battues {

namespace {
double clockMs(TimelinePoint at) { return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count(); }
}  // namespace

void HeardFilter::add(TimelinePoint now, double heard) {
    offsets_[next_] = heard - clockMs(now);
    next_ = (next_ + 1) % window;
    count_ = std::min(count_ + 1, window);
}

std::optional<double> HeardFilter::heardAt(TimelinePoint now) const {
    if (count_ == 0) return std::nullopt;
    std::array<double, window> sorted = offsets_;
    // The kept readings are the count_ before next_; with a full window, all of them.
    std::array<double, window> kept{};
    for (std::size_t i = 0; i < count_; ++i) kept[i] = sorted[(next_ + window - 1 - i) % window];
    std::nth_element(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(count_ / 2), kept.begin() + static_cast<std::ptrdiff_t>(count_));
    return kept[count_ / 2] + clockMs(now);
}

}  // namespace battues
