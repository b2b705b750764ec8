/*
 * Drives a libpulse main loop by hand on the calling thread, with no thread or callback of its
 * own, and steps it until the connection is ready, has failed or the deadline passes. Each false
 * return first puts its reason in why_not; success leaves that string untouched.
 */
#include "sound/pulse_probe.h"

#include <pulse/error.h>
#include <pulse/mainloop.h>

#include <memory>

#include "sound/pulse_handles.h"

namespace battues {

namespace {
constexpr const char* probe_client_name = "battues";
constexpr int poll_step_ms = 5;
// pa_mainloop_prepare takes microseconds, so a step of 5 ms is passed as 5000.
constexpr int us_per_ms = 1000;

struct MainloopDeleter {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
}  // namespace

bool pulseServerAnswers(std::chrono::milliseconds timeout, std::string& why_not) {
    std::unique_ptr<pa_mainloop, MainloopDeleter> loop(pa_mainloop_new());
    if (!loop) {
        why_not = "libpulse could not make its main loop";
        return false;
    }
    // Declared after the loop, so destroyed before it: the context works through that loop's API.
    pulse::Context context(
        pa_context_new(pa_mainloop_get_api(loop.get()), probe_client_name));
    if (!context) {
        why_not = "libpulse could not make a connection";
        return false;
    }
    const auto refused = [&] {
        why_not = std::string("the connection to the sound server: ") + pa_strerror(pa_context_errno(context.get()));
        return false;
    };
    // A negative result is an immediate failure; otherwise the connection has only begun, and the
    // loop below must run for it to progress.
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return refused();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // With a zero timeout the body never runs, and the result is false.
    while (std::chrono::steady_clock::now() < deadline) {
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (state == PA_CONTEXT_READY) return true;
        if (!PA_CONTEXT_IS_GOOD(state)) return refused();
        // Waits for the next event, at most one poll step, so the deadline is kept. Each step
        // must succeed before the next is taken: libpulse aborts on a dispatch after a failed poll.
        if (pa_mainloop_prepare(loop.get(), poll_step_ms * us_per_ms) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
            pa_mainloop_dispatch(loop.get()) < 0) {
            why_not = "libpulse's main loop failed";
            return false;
        }
    }
    why_not = "the sound server did not answer within " + std::to_string(timeout.count()) + " ms";
    return false;
}

}  // namespace battues
