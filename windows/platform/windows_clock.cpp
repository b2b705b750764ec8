// The real clock's system calls on Windows.
#include <windows.h>

#include <thread>

#include "common/os_clock.h"

namespace battues {

namespace {

// Not in MinGW's headers yet: a waitable timer that keeps its own fine resolution (Windows 10
// 1803 and later) without raising the whole system's timer rate, as timeBeginPeriod would.
constexpr DWORD high_resolution_timer_flag = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr LONGLONG hundred_ns_per_second = 10'000'000;

// One timer per thread that sleeps, closed with the thread.
class ThreadTimer {
public:
    ThreadTimer()
        : handle_(CreateWaitableTimerExW(nullptr, nullptr, high_resolution_timer_flag,
                                         TIMER_ALL_ACCESS)) {}
    ~ThreadTimer() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

LocalDateTime operatingSystemLocalTime() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return LocalDateTime{now.wYear, now.wMonth,  now.wDay,         now.wHour,
                         now.wMinute, now.wSecond, now.wMilliseconds};
}

void sleepUntilSteady(TimelinePoint deadline) {
    thread_local const ThreadTimer timer;
    // Where the system has no fine timer, Sleep's own steps (often 15.6 ms) are what there is.
    if (timer.get() == nullptr) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= TimelinePoint::duration::zero()) return;
        const auto hundreds_of_ns =
            std::chrono::ceil<std::chrono::duration<LONGLONG, std::ratio<1, hundred_ns_per_second>>>(left);
        LARGE_INTEGER due{};
        due.QuadPart = -hundreds_of_ns.count();  // negative: relative to now
        if (!SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) {
            std::this_thread::sleep_until(deadline);
            return;
        }
        WaitForSingleObject(timer.get(), INFINITE);
    }
}

}  // namespace battues
