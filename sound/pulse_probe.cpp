#include "sound/pulse_probe.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>

#include <memory>

namespace battues {

namespace {
constexpr const char* probe_client_name = "battues";
constexpr int poll_step_ms = 5;
constexpr int us_per_ms = 1000;

struct MainloopDeleter {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextDeleter {
    void operator()(pa_context* context) const {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
}  // namespace

bool pulseServerAnswers(std::chrono::milliseconds timeout) {
    std::unique_ptr<pa_mainloop, MainloopDeleter> loop(pa_mainloop_new());
    if (!loop) return false;
    std::unique_ptr<pa_context, ContextDeleter> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), probe_client_name));
    if (!context) return false;
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (state == PA_CONTEXT_READY) return true;
        if (!PA_CONTEXT_IS_GOOD(state)) return false;
        // Waits for the next event, at most one poll step, so the deadline is kept. Each step
        // must succeed before the next is taken: libpulse aborts on a dispatch after a failed poll.
        if (pa_mainloop_prepare(loop.get(), poll_step_ms * us_per_ms) < 0) return false;
        if (pa_mainloop_poll(loop.get()) < 0) return false;
        if (pa_mainloop_dispatch(loop.get()) < 0) return false;
    }
    return false;
}

}  // namespace battues
