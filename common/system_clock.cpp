#include "common/system_clock.h"

#include <algorithm>
#include <ctime>
#include <thread>

namespace battues {

std::int64_t SystemClock::utcMillisecondsOfDay() {
    using namespace std::chrono;
    const auto since_epoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    constexpr std::int64_t ms_per_day = 86'400'000;
    return since_epoch.count() % ms_per_day;
}

LocalDateTime SystemClock::localNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    LocalDateTime result;
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    result.millisecond =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return result;
}

void SystemClock::catchUp() {
    const auto now = std::chrono::steady_clock::now();
    if (now - timeline_ > max_lag) timeline_ = now;
}

void SystemClock::waitForTimeline() {
    for (auto now = std::chrono::steady_clock::now(); now < timeline_;
         now = std::chrono::steady_clock::now()) {
        if (!while_waiting_ || !while_waiting_()) {
            std::this_thread::sleep_until(timeline_);
            return;
        }
        std::this_thread::sleep_until(std::min(timeline_, now + waiting_period_));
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
