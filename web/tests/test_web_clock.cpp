#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "web/core/web_clock.h"
#include "web/tests/timeline_ms.h"

namespace battues::web {
namespace {

using std::chrono::milliseconds;

// A present that a wait moves to its end, as late as the page's timers wake it.
class VirtualPresent final : public MonotonicClock {
public:
    TimelinePoint now() const override { return now_; }
    void advance(double ms) { now_ = at(msOf(now_) + ms); }
    void wakeAt(TimelinePoint wake) {
        wakes.push_back(msOf(wake));
        now_ = std::max(now_, at(msOf(wake) + late_ms));
    }
    double late_ms = 0;
    std::vector<double> wakes;

private:
    TimelinePoint now_ = at(1000);
};

struct Fixture {
    VirtualPresent present;
    WebClock clock{present, [this](TimelinePoint wake) { present.wakeAt(wake); }};
};

TEST(WebClock, WithoutALeadWaitsEndAtTheirDeadlines) {
    Fixture f;
    f.clock.sleep(100);
    f.clock.sleepUntil(at(1250));
    EXPECT_EQ(f.present.wakes, (std::vector<double>{1100, 1250}));
    EXPECT_EQ(msOf(f.clock.timelineNow()), 1250);
}

// A playback's waits after its first note end the lead early, however late the timers wake
// (up to 15 ms), while the timeline keeps the deadlines: the stamps stay on the grid.
TEST(WebClock, ALedWaitEndsEarlyWhileTheTimelineKeepsItsDeadline) {
    for (const double late_ms : {0.0, 8.0, 15.0}) {
        Fixture f;
        f.present.late_ms = late_ms;
        const TimelinePoint first_stamp = f.clock.timelineNow();
        f.clock.leadWaits(milliseconds(55));
        f.clock.sleep(40);  // due sooner than the lead: ends at once
        EXPECT_EQ(msOf(f.present.now()), 1000) << late_ms;
        for (int beat = 1; beat <= 4; ++beat) {
            f.clock.sleepUntil(first_stamp + milliseconds(450 * beat));
            EXPECT_EQ(msOf(f.clock.timelineNow()), 1000 + 450 * beat) << late_ms;
            EXPECT_EQ(f.present.wakes.back(), 1000 + 450 * beat - 55) << late_ms;
            // Woken this late, the thread is not idle: the next note keeps the lead.
            f.clock.dropLeadIfIdle();
            EXPECT_EQ(f.clock.waitLead(), milliseconds(55)) << late_ms;
        }
    }
}

// Once idle, the timeline runs ahead of the present by the lead, so that what was said heard
// on it comes due when it is heard; the next note, sent at a press, drops the lead and is
// stamped at the present.
TEST(WebClock, AfterALedPlaybackTheTimelineRunsAheadUntilTheLeadIsDropped) {
    Fixture f;
    f.clock.leadWaits(milliseconds(55));
    f.clock.sleepUntil(at(1500));
    EXPECT_EQ(msOf(f.present.now()), 1445);
    f.present.advance(500);
    EXPECT_EQ(msOf(f.clock.timelineNow()), 1945 + 55);
    f.clock.dropLeadIfIdle();
    EXPECT_EQ(msOf(f.clock.timelineNow()), 1945);
    f.clock.sleep(100);
    EXPECT_EQ(f.present.wakes.back(), 2045);
}

// What must not wait out a note (a pupil's arrows) runs all through a led wait, and the wait
// still ends where the lead puts it; a task with nothing to do leaves the rest one sleep.
TEST(WebClock, ATaskRunsAllThroughAWaitThatStillEndsOnTime) {
    for (const bool busy : {true, false}) {
        Fixture f;
        int runs = 0;
        f.clock.runWhileWaiting([&] { ++runs; return busy; }, milliseconds(10));
        f.clock.leadWaits(milliseconds(55));
        f.clock.sleepUntil(at(1100));
        EXPECT_EQ(msOf(f.present.now()), 1045) << busy;
        EXPECT_EQ(f.present.wakes.back(), 1045) << busy;
        EXPECT_EQ(runs, busy ? 5 : 1) << busy;
    }
}

}  // namespace
}  // namespace battues::web
