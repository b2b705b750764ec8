#pragma once
// Virtual time for tests: sleeps advance it at once, every reading of the time of day advances it
// by a set step (so loops that spin until the reading changes end), and scripted actions run
// when virtual time reaches them.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "common/clock.h"

namespace battues::testing {

class VirtualClock final : public Clock {
public:
    // `start_ms`: the UTC time of day at virtual time 0; `reading_step_ms`: how far each
    // reading of the clock moves it on.
    explicit VirtualClock(std::int64_t start_ms = 36'000'000, std::int64_t reading_step_ms = 0);

    std::int64_t utcMillisecondsOfDay() override;
    LocalDateTime localNow() override;
    void sleep(int ms) override;
    void sleepUntil(TimelinePoint deadline) override;
    TimelinePoint timelineNow() override;

    // Virtual milliseconds since the clock was made.
    std::int64_t now() const { return now_; }
    void advance(std::int64_t ms);
    void setReadingStep(std::int64_t ms) { reading_step_ = ms; }
    // Readings of the time of day are taken from this list first, in order (then the clock).
    void scriptUtcReadings(std::vector<std::int64_t> readings);
    int utcReadingCount() const { return utc_readings_; }
    // The local date of virtual time 0 and its time of day in ms.
    void setLocalStart(LocalDateTime start) { local_start_ = start; }

    // Runs `action` once, the first time virtual time reaches `at_ms` during a sleep.
    void at(std::int64_t at_ms, std::function<void()> action);

    // Milliseconds from virtual zero to a timeline point.
    static std::int64_t toMs(TimelinePoint point);

private:
    void runDueActions();

    std::int64_t start_ms_;
    std::int64_t reading_step_;
    std::int64_t now_ = 0;
    int utc_readings_ = 0;
    std::vector<std::int64_t> scripted_;
    std::size_t next_scripted_ = 0;
    LocalDateTime local_start_{2024, 3, 5, 10, 0, 0, 0};
    std::multimap<std::int64_t, std::function<void()>> actions_;
};

}  // namespace battues::testing
