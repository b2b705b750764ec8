#include "sound/heard_filter.h"

#include <algorithm>
#include <cmath>
#include <chrono>

namespace battues {

namespace {
double clockMs(TimelinePoint at) { return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count(); }
}  // namespace

void HeardFilter::reset() {
    count_ = 0;
    clearLine();
    held_out_ = 0;
}

void HeardFilter::breakLine() {
    clearLine();
    held_out_ = window;
}

void HeardFilter::clearLine() {
    points_ = 0;
    weight_ = sum_t_ = sum_o_ = sum_tt_ = sum_to_ = last_t_ = 0;
}

double HeardFilter::stepFrom(TimelinePoint now, double heard) const {
    if (count_ == 0) return 0;
    return heard - clockMs(now) - offsets_[(next_ + window - 1) % window];
}

void HeardFilter::add(TimelinePoint now, double heard) {
    const double at = clockMs(now);
    offsets_[next_] = heard - at;
    next_ = (next_ + 1) % window;
    count_ = std::min(count_ + 1, window);
    if (held_out_ > 0) {
        --held_out_;
        return;
    }
    if (points_ == 0) origin_ms_ = at;
    const double t = at - origin_ms_;
    const double o = median();
    ++points_;
    weight_ = weight_ * forgetting + 1;
    sum_t_ = sum_t_ * forgetting + t;
    sum_o_ = sum_o_ * forgetting + o;
    sum_tt_ = sum_tt_ * forgetting + t * t;
    sum_to_ = sum_to_ * forgetting + t * o;
    last_t_ = t;
}

double HeardFilter::median() const {
    std::array<double, window> kept{};
    // The kept readings are the count_ before next_; with a full window, all of them.
    for (std::size_t i = 0; i < count_; ++i) kept[i] = offsets_[(next_ + window - 1 - i) % window];
    const auto middle = kept.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
    std::nth_element(kept.begin(), middle, kept.begin() + static_cast<std::ptrdiff_t>(count_));
    return *middle;
}

double HeardFilter::wander() const {
    if (count_ < 2) return 0;
    // Oldest to newest; less the straight line from the first to the last, so that what a
    // card's own rate makes of the offsets does not count as wander.
    const auto reading = [this](std::size_t i) { return offsets_[(next_ + window - count_ + i) % window]; };
    const double step = (reading(count_ - 1) - reading(0)) / static_cast<double>(count_ - 1);
    double low = 0, high = 0;
    for (std::size_t i = 1; i < count_; ++i) {
        const double off_line = reading(i) - reading(0) - step * static_cast<double>(i);
        low = std::min(low, off_line);
        high = std::max(high, off_line);
    }
    return (high - low) / 2;
}

double HeardFilter::slope() const {
    const double spread = weight_ * sum_tt_ - sum_t_ * sum_t_;
    return spread > 0 ? (weight_ * sum_to_ - sum_t_ * sum_o_) / spread : 0;
}

std::optional<double> HeardFilter::heardAt(TimelinePoint now) const {
    if (count_ == 0) return std::nullopt;
    return median() + clockMs(now);
}

std::optional<double> HeardFilter::rate() const {
    if (!lineReady()) return std::nullopt;
    const double b = slope();
    return std::abs(b) < unit_rate_within ? 1.0 : 1.0 + b;
}

}  // namespace battues
