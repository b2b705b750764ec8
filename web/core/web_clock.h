#pragma once
// The browser build's real clock: the desktop's timeline (waits sleep to absolute deadlines, so
// their overshoots do not add up; a thread fallen more than max_lag behind is moved up to the
// present), with a lead on its waits. While a lead holds, each wait ends that long before its
// deadline and the timeline reports the deadline: what the core sends at a stamp reaches the
// sound port early enough to be placed exactly there, and the port tells what is heard on the
// same timeline, so the beat lights and the page's steps keep their instants. The timeline
// then runs that much ahead of the present, until the lead is dropped before the next
// playback's first stamp, which is taken at the present again.

#include <chrono>
#include <functional>

#include "common/clock.h"
#include "common/monotonic_clock.h"

namespace battues::web {

class WebClock final : public Clock {
public:
    // `present` reads the present; `sleep_until` waits until an instant on it.
    WebClock(const MonotonicClock& present, std::function<void(TimelinePoint)> sleep_until);

    std::int64_t utcMillisecondsOfDay() override;
    LocalDateTime localNow() override;
    void sleep(int ms) override;
    void sleepUntil(TimelinePoint deadline) override;
    TimelinePoint timelineNow() override;

    // From now on each wait ends `lead` before its deadline (one due sooner ends at once).
    void leadWaits(std::chrono::milliseconds lead) { lead_ = lead; }
    std::chrono::milliseconds waitLead() const { return lead_; }
    // Once the thread has stood idle past its last wait's deadline (a playback over, the page
    // waited on), waits end at their deadlines again and the timeline comes back to the
    // present: what comes next is stamped where it is sent, as a press's first note must be.
    // True when the thread was idle.
    bool dropLeadIfIdle();

    // Runs `task` when a wait starts and then every `period` while it lasts (the arrows a pupil
    // presses during a note); each wait still ends where it would. A task that returns false has
    // nothing to do: the rest of that wait is one plain sleep.
    void runWhileWaiting(std::function<bool()> task, std::chrono::milliseconds period);

    static constexpr std::chrono::milliseconds max_lag{15};

private:
    void dropLead();
    // The present as the timeline runs: ahead of it by the lead the last wait ended with.
    TimelinePoint ledPresent() const;
    void catchUp();
    void waitForTimeline();

    const MonotonicClock& present_;
    std::function<void(TimelinePoint)> sleep_until_;
    TimelinePoint timeline_{};
    std::chrono::milliseconds lead_{0};
    // How far ahead of the present the last wait ended: the lead, or less when a wait was due
    // sooner (the first ones after the lead is taken).
    std::chrono::steady_clock::duration achieved_lead_{0};
    TimelinePoint last_deadline_{};
    std::function<bool()> while_waiting_;
    std::chrono::milliseconds waiting_period_{1};
};

}  // namespace battues::web
