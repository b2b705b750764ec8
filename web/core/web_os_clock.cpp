// The real clock's calls in a browser: the local time from the page's Date, in the pupil's own
// time zone, and a wait that gives control back to the page until its deadline.
#include <emscripten.h>

#include <chrono>
#include <cmath>

#include "common/os_clock.h"

EM_JS(void, local_time_now, (int* fields), {
    const now = new Date();
    const values = [now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getHours(),
                    now.getMinutes(), now.getSeconds(), now.getMilliseconds()];
    for (let i = 0; i < values.length; ++i) HEAP32[(fields >> 2) + i] = values[i];
});

namespace battues {

LocalDateTime operatingSystemLocalTime() {
    int fields[7] = {};
    local_time_now(fields);
    LocalDateTime result;
    result.year = fields[0];
    result.month = fields[1];
    result.day = fields[2];
    result.hour = fields[3];
    result.minute = fields[4];
    result.second = fields[5];
    result.millisecond = fields[6];
    return result;
}

void sleepUntilSteady(TimelinePoint deadline) {
    // The page's timers count whole ms and may wake early: the rest is waited for again.
    for (;;) {
        const double ms =
            std::chrono::duration<double, std::milli>(deadline - std::chrono::steady_clock::now()).count();
        if (ms <= 0) return;
        emscripten_sleep(static_cast<unsigned>(std::ceil(ms)));
    }
}

}  // namespace battues
