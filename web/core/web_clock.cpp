/*
 * Keeps a timeline of absolute deadlines and sleeps to them, waking early by the lead. Each wait
 * catches up with the present, moves the timeline, then sleeps; the lead it achieved is stored so
 * that the next catch-up measures lag against the same shifted present.
 */
#include "web/core/web_clock.h"

#include <algorithm>

#include "common/os_clock.h"

namespace battues::web {

WebClock::WebClock(const MonotonicClock& present, std::function<void(TimelinePoint)> sleep_until)
    : present_(present), sleep_until_(std::move(sleep_until)) {}

std::int64_t WebClock::utcMillisecondsOfDay() {
    using namespace std::chrono;
    const auto since_epoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    constexpr std::int64_t ms_per_day = 86'400'000;
    return since_epoch.count() % ms_per_day;
}

LocalDateTime WebClock::localNow() { return operatingSystemLocalTime(); }

TimelinePoint WebClock::ledPresent() const { return present_.now() + achieved_lead_; }

void WebClock::catchUp() {
    const TimelinePoint now = ledPresent();
    // A smaller lag is kept and the next wait absorbs it: without a lead, 10 ms late, a 50 ms
    // sleep lasts 40.
    if (now - timeline_ > max_lag) timeline_ = now;
}

void WebClock::waitForTimeline() {
    const TimelinePoint now = present_.now();
    last_deadline_ = timeline_;
    // With a 100 ms lead, a deadline 150 ms away wakes after 50; one 60 ms away wakes at once,
    // achieving 60.
    const TimelinePoint wake = std::max(now, timeline_ - lead_);
    achieved_lead_ = std::max(timeline_ - wake, std::chrono::steady_clock::duration{0});
    for (TimelinePoint at = now; at < wake; at = present_.now()) {
        if (!while_waiting_ || !while_waiting_()) {
            sleep_until_(wake);
            return;
        }
        sleep_until_(std::min(wake, at + waiting_period_));
    }
}

void WebClock::runWhileWaiting(std::function<bool()> task, std::chrono::milliseconds period) {
    while_waiting_ = std::move(task);
    // A zero period would make the waiting loop spin without sleeping.
    waiting_period_ = std::max(period, std::chrono::milliseconds(1));
}

void WebClock::sleep(int ms) {
    catchUp();
    if (ms > 0) timeline_ += std::chrono::milliseconds(ms);
    waitForTimeline();
}

void WebClock::sleepUntil(TimelinePoint deadline) {
    catchUp();
    timeline_ = std::max(timeline_, deadline);
    waitForTimeline();
}

TimelinePoint WebClock::timelineNow() {
    catchUp();
    return timeline_;
}

bool WebClock::dropLeadIfIdle() {
    if (present_.now() - last_deadline_ <= max_lag) return false;
    dropLead();
    return true;
}

void WebClock::dropLead() {
    lead_ = std::chrono::milliseconds{0};
    achieved_lead_ = {};
    // Only pulls the timeline back; one that lags is left to catchUp().
    timeline_ = std::min(timeline_, present_.now());
}

}  // namespace battues::web
