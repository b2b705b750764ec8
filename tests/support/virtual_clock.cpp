#include "tests/support/virtual_clock.h"

namespace battues::testing {

VirtualClock::VirtualClock(std::int64_t start_ms, std::int64_t reading_step_ms)
    : start_ms_(start_ms), reading_step_(reading_step_ms) {}

std::int64_t VirtualClock::utcMillisecondsOfDay() {
    ++utc_readings_;
    if (next_scripted_ < scripted_.size()) return scripted_[next_scripted_++];
    const std::int64_t reading = (start_ms_ + now_) % 86'400'000;
    now_ += reading_step_;
    return reading;
}

LocalDateTime VirtualClock::localNow() {
    LocalDateTime t = local_start_;
    std::int64_t ms = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000LL + t.millisecond + now_;
    std::int64_t days = ms / 86'400'000;
    ms %= 86'400'000;
    t.day += static_cast<int>(days);  // tests stay within one month
    t.hour = static_cast<int>(ms / 3'600'000);
    t.minute = static_cast<int>(ms / 60'000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

void VirtualClock::sleep(int ms) {
    if (ms > 0) advance(ms);
    else runDueActions();
}

void VirtualClock::sleepUntil(TimelinePoint deadline) {
    const std::int64_t ms = toMs(deadline) - now_;
    if (ms > 0) advance(ms);
    else runDueActions();
}

void VirtualClock::advance(std::int64_t ms) {
    now_ += ms;
    runDueActions();
}

TimelinePoint VirtualClock::timelineNow() {
    return TimelinePoint{} + std::chrono::milliseconds(now_);
}

void VirtualClock::scriptUtcReadings(std::vector<std::int64_t> readings) {
    scripted_ = std::move(readings);
    next_scripted_ = 0;
}

void VirtualClock::at(std::int64_t at_ms, std::function<void()> action) {
    actions_.emplace(at_ms, std::move(action));
}

std::int64_t VirtualClock::toMs(TimelinePoint point) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(point.time_since_epoch()).count();
}

void VirtualClock::runDueActions() {
    while (!actions_.empty() && actions_.begin()->first <= now_) {
        auto action = std::move(actions_.begin()->second);
        actions_.erase(actions_.begin());
        action();
    }
}

}  // namespace battues::testing
