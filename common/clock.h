#pragma once
// The clock seam: every reading of time and every wait of the program goes through it,
// so that tests run in virtual time and the sound layer can stamp notes from the schedule.

#include <chrono>
#include <cstdint>

namespace battues {

// An instant on the playing thread's timeline. The real clock uses steady_clock's epoch;
// the virtual clock counts milliseconds from its own zero.
using TimelinePoint = std::chrono::steady_clock::time_point;

// Local calendar date and time of day, as the user's clock reads it.
struct LocalDateTime {
    int year = 2000;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
    int millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since midnight in coordinated universal time: the seed of the random draw.
    virtual std::int64_t utcMillisecondsOfDay() = 0;

    // The current local date and time.
    virtual LocalDateTime localNow() = 0;

    // Suspends the calling thread for ms milliseconds (0 or less returns at once).
    // The real clock sleeps until a deadline on the timeline, so waits do not drift.
    virtual void sleep(int ms) = 0;

    // Suspends the calling thread until `deadline` on its timeline (one already passed returns
    // at once) and leaves the timeline there, so a wait cut in two ends where the whole one would.
    virtual void sleepUntil(TimelinePoint deadline) = 0;

    // Where the calling thread stands on its timeline: the instant at which a message
    // sent now is meant to sound. Never earlier than the present by more than a few ms.
    virtual TimelinePoint timelineNow() = 0;
};

}  // namespace battues
