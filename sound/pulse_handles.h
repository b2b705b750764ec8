#pragma once
// One owner for every libpulse object of the stream: unique_ptr with the matching release, and
// the threaded main loop with its lock as a capability that Clang's analysis checks.

#include <pulse/pulseaudio.h>

#include <memory>

#include "sound/thread_safety.h"

namespace battues::pulse {

// Disconnects and releases a context; with the loop's lock held once its loop runs.
struct ContextDeleter {
    void operator()(pa_context* context) const {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
// Disconnects and releases a stream, with no callback of ours left on it; with the loop's lock
// held.
struct StreamDeleter {
    void operator()(pa_stream* stream) const {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_started_callback(stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
};
struct LoopDeleter {
    // Stops the loop's thread first: never from that thread, never with its lock held.
    void operator()(pa_threaded_mainloop* loop) const {
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }
};

using Context = std::unique_ptr<pa_context, ContextDeleter>;
using Stream = std::unique_ptr<pa_stream, StreamDeleter>;

// libpulse's threaded main loop. Its lock guards everything libpulse's callbacks touch, and
// libpulse holds it while it calls them back on the loop's thread.
class CAPABILITY("libpulse loop lock") Loop {
public:
    Loop() : loop_(pa_threaded_mainloop_new()) {}

    // Whether libpulse made the loop.
    explicit operator bool() const { return loop_ != nullptr; }
    pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(loop_.get()); }
    // Starts the loop's thread; false when it cannot.
    bool start() { return pa_threaded_mainloop_start(loop_.get()) >= 0; }

    void lock() const ACQUIRE() { pa_threaded_mainloop_lock(loop_.get()); }
    void unlock() const RELEASE() { pa_threaded_mainloop_unlock(loop_.get()); }
    // Said at the top of each libpulse callback: it runs with the lock held.
    void heldByCallback() const ASSERT_CAPABILITY(this) {}

private:
    std::unique_ptr<pa_threaded_mainloop, LoopDeleter> loop_;
};

}  // namespace battues::pulse
