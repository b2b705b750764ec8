// The real clock's waits with a task to run meanwhile (a screen reader's queries): the task
// runs while the wait lasts, never once it is over, and the wait still ends at its deadline.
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
        },
        1ms);
    // Long enough that even a loaded machine wakes the thread within it.
    constexpr auto wait = 200ms;

    waiting = true;
    const TimelinePoint deadline = clock.timelineNow() + wait;
    clock.sleepUntil(deadline);
    waiting = false;
    EXPECT_GE(std::chrono::steady_clock::now(), deadline);
    EXPECT_GT(runs, 0);

    const int after_first = runs;
    // A wait of so many ms goes on from the timeline's last deadline, not from the wake-up.
    waiting = true;
    const TimelinePoint next_deadline = clock.timelineNow() + wait;
    clock.sleep(static_cast<int>(wait.count()));
    waiting = false;
    EXPECT_GE(std::chrono::steady_clock::now(), next_deadline);
    EXPECT_GT(runs, after_first);

    // A wait already over runs nothing.
    const int after_second = runs;
    clock.sleep(0);
    clock.sleepUntil(std::chrono::steady_clock::now() - 1s);
    EXPECT_EQ(runs, after_second);
    EXPECT_EQ(runs_outside, 0);
}

}  // namespace
}  // namespace battues
