#pragma once
// An audio output of our own on the pulse protocol (PulseAudio, and PipeWire's pulse server):
// one playback stream, fed by a render function on the stream's own thread, that can tell which
// of its frames is heard at this instant. FluidSynth's pulseaudio driver cannot: it blocks in a
// simple write and knows only what it rendered, which ran up to two seconds ahead of what was
// heard while a null sink woke up.
//
// The stream is made paused, before the first note or for it, then paused after a silence and
// played again: a stream made anew waits, on PulseAudio's null sink with nothing else asking it
// for a low latency, for the sink to play out the two seconds it renders at once when it wakes;
// a paused stream keeps the sink's latency low, and plays again within a few ms. It asks for
// little buffering (target_latency), and does not prebuffer, so that it keeps to the server's
// clock: what comes too late for it is not played, rather than played late. Its playback clock
// is read from the server's timing reports, which are asked for often while the stream plays.
//
// Threads and locks: see sound/README.md. Everything the stream's thread touches is guarded by
// libpulse's loop lock, which that thread holds whenever it calls us back.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sound/pulse_handles.h"
#include "sound/thread_safety.h"

namespace battues {

class PulseOutput {
public:
    // Fills `frames` interleaved stereo frames at sample_rate, never more than max_render_frames.
    // Called on the stream's thread with the loop's lock held: it must not allocate or wait.
    using Render = std::function<void(float* interleaved, std::size_t frames)>;
    // Told that the stream's clock became known or that the stream failed. Called on the
    // stream's thread with the loop's lock held: see sound/README.md for what it must not do.
    using Notice = std::function<void()>;

    // Connects to the server the environment names (never starting one) and opens a paused
    // playback stream; null when the server does not answer within `timeout` or refuses the
    // stream, and then `failure` says why, in libpulse's words where it gave them.
    static std::unique_ptr<PulseOutput> start(Render render, Notice notice, std::chrono::milliseconds timeout,
                                              std::string& failure);

    // Closes the stream and the connection and waits for the stream's thread, which takes no
    // longer than a callback. Any thread but the stream's own.
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // How much of the stream has been heard, in ms, at this instant (what the server plays now,
    // its own buffering taken off); empty until the server has started playing the stream.
    // It is the latest report carried on with the steady clock, not libpulse's smoothed clock,
    // which bends a server's jump (a stall) into a slope over a second or more. Any thread but
    // the stream's own.
    std::optional<double> heardMs() const EXCLUDES(loop_);
    // Whether the connection or the stream has failed (the server went away). Any thread.
    bool failed() const { return failed_.load(); }
    // Why it failed, in libpulse's words; empty while it has not. Any thread but the stream's own.
    std::string failure() const EXCLUDES(loop_);
    // How many times the server found the stream empty when it had to play it (a gap heard).
    // Any thread.
    unsigned underflows() const { return underflows_.load(); }
    // From now on the render function is never called again: silence is written instead. Takes
    // the loop's lock briefly. Any thread but the stream's own.
    void stopRendering() EXCLUDES(loop_);
    // Plays or pauses the stream (it starts paused). A paused stream renders nothing and lets
    // its sink suspend, yet its low latency still rules how far ahead the sink renders when it
    // wakes. Any thread but the stream's own.
    void setPlaying(bool playing) EXCLUDES(loop_);

    static constexpr unsigned sample_rate = 48000;
    static constexpr unsigned channels = 2;
    // What the stream asks the server to buffer in all, its own sink included.
    static constexpr std::chrono::milliseconds target_latency{20};
    // How much the server asks for at a time, at least.
    static constexpr std::chrono::milliseconds request_size{5};
    // How often the server is asked where playback is, while the stream runs.
    static constexpr std::chrono::milliseconds timing_interval{20};
    // The most frames one call of the render function fills; a larger request of the server is
    // rendered in several calls. About 21 ms, more than the stream buffers.
    static constexpr std::size_t max_render_frames = 1024;

private:
    PulseOutput(Render render, Notice notice);
    // Empty once the stream is ready, else why it is not.
    std::string connect(std::chrono::milliseconds timeout) EXCLUDES(loop_);
    bool waitFor(std::chrono::milliseconds timeout, const std::function<bool()>& done);
    void wakeWaiters();

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onStarted(pa_stream* stream, void* self);
    static void onTimingUpdate(pa_stream* stream, int success, void* self);
    static void onUnderflow(pa_stream* stream, void* self);

    // What a connection's or stream's state change does: ready, or failed with libpulse's
    // `error` (the waiters are woken either way).
    void settle(std::atomic<bool>& ready, bool now_ready, bool now_over, const char* what, int error) REQUIRES(loop_);
    void write(std::size_t bytes) REQUIRES(loop_);
    void takeTimingReport(const pa_timing_info& timing) REQUIRES(loop_);
    void askTiming() REQUIRES(loop_);

    const Render render_;
    const Notice notice_;
    // Declared before the objects it runs, so that it outlives them.
    pulse::Loop loop_;
    pulse::Context context_ GUARDED_BY(loop_);
    pulse::Stream stream_ GUARDED_BY(loop_);

    std::mutex wait_mutex_;
    std::condition_variable wait_wake_;
    std::atomic<bool> failed_{false};
    std::atomic<unsigned> underflows_{0};
    std::atomic<bool> context_ready_{false};
    std::atomic<bool> stream_ready_{false};
    // What failed first ("the connection to the sound server", ...) and libpulse's error code.
    const char* failed_part_ GUARDED_BY(loop_) = nullptr;
    int failure_code_ GUARDED_BY(loop_) = 0;
    // Set once a timing report has come after the server started playing: from then on
    // heardMs() tells the truth.
    bool clock_known_ GUARDED_BY(loop_) = false;
    // The latest timing report: how much had been heard when it came, in us, and when it came.
    double reported_heard_us_ GUARDED_BY(loop_) = 0;
    std::chrono::steady_clock::time_point reported_at_ GUARDED_BY(loop_){};
    bool rendering_ GUARDED_BY(loop_) = true;
    bool playing_ GUARDED_BY(loop_) = false;
    // Written by the stream's thread and by setPlaying on the caller's, both under the lock.
    std::chrono::steady_clock::time_point last_timing_request_ GUARDED_BY(loop_){};
};

}  // namespace battues
