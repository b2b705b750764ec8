#include "common/system_clock.h"

#include <algorithm>

#include "common/os_clock.h"

namespace battues {

std::int64_t SystemClock::utcMillisecondsOfDay() {
    using namespace std::chrono;
    const auto since_epoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    constexpr std::int64_t ms_per_day = 86'400'000;
    return since_epoch.count() % ms_per_day;
}

LocalDateTime SystemClock::localNow() { return operatingSystemLocalTime(); }

void SystemClock::catchUp() {
    const auto now = std::chrono::steady_clock::now();
    if (now - timeline_ > max_lag) timeline_ = now;
}

void SystemClock::waitForTimeline() {
    for (auto now = std::chrono::steady_clock::now(); now < timeline_;
         now = std::chrono::steady_clock::now()) {
        if (!while_waiting_ || !while_waiting_()) {
            sleepUntilSteady(timeline_);
            return;
        }
        sleepUntilSteady(std::min(timeline_, now + waiting_period_));
    }
}

void SystemClock::sleep(int ms) {
    catchUp();
    if (ms > 0) timeline_ += std::chrono::milliseconds(ms);
    waitForTimeline();
}

void SystemClock::sleepUntil(TimelinePoint deadline) {
    catchUp();
    timeline_ = std::max(timeline_, deadline);
    waitForTimeline();
}

void SystemClock::runWhileWaiting(std::function<bool()> task, std::chrono::milliseconds period) {
    while_waiting_ = std::move(task);
    waiting_period_ = std::max(period, std::chrono::milliseconds(1));
}

TimelinePoint SystemClock::timelineNow() {
    catchUp();
    return timeline_;
}

}  // namespace battues
