#pragma once
// What the real clock asks of the operating system: the local calendar time and a sleep to a
// deadline. One implementation per platform (common/posix_clock.cpp, windows/platform/).

#include "common/clock.h"

namespace battues {

// The local date and time now, with its milliseconds.
LocalDateTime operatingSystemLocalTime();

// Suspends the calling thread until `deadline` on the steady clock (one already passed returns
// at once), as finely as the system can: the real clock's timeline relies on waking on time.
void sleepUntilSteady(TimelinePoint deadline);

}  // namespace battues
