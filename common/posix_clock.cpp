// The real clock's system calls on Linux.
#include <ctime>
#include <thread>

#include "common/os_clock.h"

namespace battues {

LocalDateTime operatingSystemLocalTime() {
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

void sleepUntilSteady(TimelinePoint deadline) { std::this_thread::sleep_until(deadline); }

}  // namespace battues
