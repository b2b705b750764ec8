#pragma once
#include <functional>

#include "common/clock.h"

namespace battues {

// The real clock. Waits sleep until absolute deadlines on a timeline that advances by each
// requested wait, so the small overshoot of every sleep does not add up; when the thread has
// fallen behind the timeline (a long message handling, a nested playback, an idle pause) the
// timeline is re-anchored to the present, so that nothing is ever stamped in the past.
class SystemClock final : public Clock {
public:
    std::int64_t utcMillisecondsOfDay() override;
    LocalDateTime localNow() override;
    void sleep(int ms) override;
    void sleepUntil(TimelinePoint deadline) override;
    TimelinePoint timelineNow() override;

    // Runs `task` when a wait starts and then every `period` while it lasts, for what must not
    // wait out a whole note (a screen reader's queries); each wait still ends at its deadline.
    // A task that returns false has nothing to do: the rest of that wait is one plain sleep.
    void runWhileWaiting(std::function<bool()> task, std::chrono::milliseconds period);

    // How far the thread may lag behind its timeline before the timeline is moved up to it.
    static constexpr std::chrono::milliseconds max_lag{15};

private:
    void catchUp();
    void waitForTimeline();
    TimelinePoint timeline_{};
    std::function<bool()> while_waiting_;
    std::chrono::milliseconds waiting_period_{0};
};

}  // namespace battues
