// The real clock's waits with a task to run meanwhile (a screen reader's queries): the task
// runs while the wait lasts, never once it is over, the wait still ends at its deadline, and a
// task with nothing to do leaves the rest of the wait one plain sleep.
#include <gtest/gtest.h>

#include <vector>

#include "common/system_clock.h"

namespace battues {
namespace {

using namespace std::chrono_literals;

TEST(SystemClock, RunsItsWaitingTaskDuringEveryKindOfWaitAndEndsEachAtItsDeadline) {
    SystemClock clock;
    bool waiting = false;
    int runs = 0, runs_outside = 0;
    clock.runWhileWaiting(
        [&] {
            ++runs;
            if (!waiting) ++runs_outside;
            return true;
        },
        1ms);
    // Long enough that even a loaded machine wakes the thread within it.
    constexpr auto wait = 200ms;

    waiting = true;
    const TimelinePoint deadline = clock.timelineNow() + wait;
    clock.sleepUntil(deadline);
    waiting = false;
    EXPECT_GE(std::chrono::steady_clock::now(), deadline);
    EXPECT_GT(runs, 1);  // at the start, and again while the wait lasted

    const int after_first = runs;
    // A wait of so many ms goes on from the timeline's last deadline, not from the wake-up.
    waiting = true;
    const TimelinePoint next_deadline = clock.timelineNow() + wait;
    clock.sleep(static_cast<int>(wait.count()));
    waiting = false;
    EXPECT_GE(std::chrono::steady_clock::now(), next_deadline);
    EXPECT_GT(runs, after_first + 1);

    // A wait already over runs nothing.
    const int after_second = runs;
    clock.sleep(0);
    clock.sleepUntil(std::chrono::steady_clock::now() - 1s);
    EXPECT_EQ(runs, after_second);
    EXPECT_EQ(runs_outside, 0);
}

TEST(SystemClock, ATaskWithNothingToDoRunsOncePerWait) {
    SystemClock clock;
    int runs = 0;
    clock.runWhileWaiting(
        [&] {
            ++runs;
            return false;
        },
        1ms);
    const TimelinePoint deadline = clock.timelineNow() + 50ms;
    clock.sleepUntil(deadline);
    EXPECT_GE(std::chrono::steady_clock::now(), deadline);
    EXPECT_EQ(runs, 1);
    clock.sleep(20);
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace battues
