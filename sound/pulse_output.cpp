#include "sound/pulse_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace battues {

namespace {
constexpr const char* client_name = "Reconnaissance auditive de battues";
constexpr const char* stream_name = "Battues";
constexpr std::size_t frame_bytes = PulseOutput::channels * sizeof(float);
constexpr std::uint32_t server_default = static_cast<std::uint32_t>(-1);
constexpr double us_per_ms = 1000.0;

std::uint32_t bytesFor(std::chrono::milliseconds span) {
    return static_cast<std::uint32_t>(PulseOutput::sample_rate * span.count() / 1000 * frame_bytes);
}
}  // namespace

PulseOutput::PulseOutput(Render render, Notice notice) : render_(std::move(render)), notice_(std::move(notice)) {}

std::unique_ptr<PulseOutput> PulseOutput::start(Render render, Notice notice, std::chrono::milliseconds timeout) {
    std::unique_ptr<PulseOutput> output(new PulseOutput(std::move(render), std::move(notice)));
    if (!output->connect(timeout)) return nullptr;
    return output;
}

bool PulseOutput::connect(std::chrono::milliseconds timeout) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), client_name);
    if (!context_) return false;
    pa_context_set_state_callback(context_, &PulseOutput::onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
        return false;
    }
    if (!waitFor(timeout, [this] { return context_ready_.load() || failed_.load(); }) || failed_) return false;

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, sample_rate, channels};
    pa_buffer_attr attributes{};
    attributes.maxlength = server_default;
    attributes.tlength = bytesFor(target_latency);
    attributes.prebuf = 0;
    attributes.minreq = bytesFor(request_size);
    attributes.fragsize = server_default;
    // No interpolation by libpulse: heardMs() carries each report on itself, so that a server
    // that paused shows as behind at its next report.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_START_CORKED);
    pa_threaded_mainloop_lock(loop_);
    stream_ = pa_stream_new(context_, stream_name, &spec, nullptr);
    int connected = -1;
    if (stream_) {
        pa_stream_set_state_callback(stream_, &PulseOutput::onStreamState, this);
        pa_stream_set_write_callback(stream_, &PulseOutput::onWrite, this);
        pa_stream_set_started_callback(stream_, &PulseOutput::onStarted, this);
        pa_stream_set_underflow_callback(stream_, &PulseOutput::onUnderflow, this);
        connected = pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr);
    }
    pa_threaded_mainloop_unlock(loop_);
    if (connected < 0) return false;
    return waitFor(timeout, [this] { return stream_ready_.load() || failed_.load(); }) && !failed_;
}

PulseOutput::~PulseOutput() {
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_started_callback(stream_, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

bool PulseOutput::waitFor(std::chrono::milliseconds timeout, const std::function<bool()>& done) {
    std::unique_lock lock(wait_mutex_);
    return wait_wake_.wait_for(lock, timeout, done);
}

void PulseOutput::wakeWaiters() {
    { std::lock_guard lock(wait_mutex_); }  // a waiter between its test and its wait sees the change
    wait_wake_.notify_all();
}

std::optional<double> PulseOutput::heardMs() const {
    std::optional<double> heard;
    pa_threaded_mainloop_lock(loop_);
    if (clock_known_ && stream_) {
        const double since_us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - reported_at_).count();
        heard = (reported_heard_us_ + since_us) / us_per_ms;
    }
    pa_threaded_mainloop_unlock(loop_);
    return heard;
}

void PulseOutput::stopRendering() {
    pa_threaded_mainloop_lock(loop_);
    rendering_ = false;
    pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::setPlaying(bool playing) {
    pa_threaded_mainloop_lock(loop_);
    // The clock read before a pause says nothing of the next run: wait for a fresh report.
    clock_known_ = false;
    playing_ = playing;
    if (stream_) {
        if (pa_operation* asked = pa_stream_cork(stream_, playing ? 0 : 1, nullptr, nullptr)) pa_operation_unref(asked);
        if (playing) askTiming();
    }
    pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::onContextState(pa_context* context, void* self) {
    const pa_context_state_t state = pa_context_get_state(context);
    static_cast<PulseOutput*>(self)->settle(static_cast<PulseOutput*>(self)->context_ready_, state == PA_CONTEXT_READY,
                                            state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED);
}

void PulseOutput::onStreamState(pa_stream* stream, void* self) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    static_cast<PulseOutput*>(self)->settle(static_cast<PulseOutput*>(self)->stream_ready_, state == PA_STREAM_READY,
                                            state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED);
}

void PulseOutput::settle(std::atomic<bool>& ready, bool now_ready, bool now_over) {
    if (now_ready) {
        ready = true;
    } else if (now_over) {
        failed_ = true;
        if (notice_) notice_();
    } else {
        return;  // still connecting
    }
    wakeWaiters();
}

void PulseOutput::onWrite(pa_stream*, std::size_t bytes, void* self) { static_cast<PulseOutput*>(self)->write(bytes); }

void PulseOutput::onStarted(pa_stream*, void* self) { static_cast<PulseOutput*>(self)->askTiming(); }

void PulseOutput::onUnderflow(pa_stream*, void* self) { ++static_cast<PulseOutput*>(self)->underflows_; }

void PulseOutput::onTimingUpdate(pa_stream* stream, int success, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (!success || !output->playing_) return;
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (!timing || !timing->playing || timing->read_index_corrupt) return;
    // What the server had read of the stream, less what its sink still holds, as of the
    // reply's arrival (the reply took transport_usec to come).
    const double read_us = static_cast<double>(std::max<std::int64_t>(timing->read_index, 0)) /
                           static_cast<double>(frame_bytes) / sample_rate * 1e6;
    output->reported_heard_us_ = std::max(0.0, read_us + static_cast<double>(timing->transport_usec) -
                                                   static_cast<double>(timing->sink_usec));
    output->reported_at_ = std::chrono::steady_clock::now();
    if (output->clock_known_) return;
    output->clock_known_ = true;
    if (output->notice_) output->notice_();
}

void PulseOutput::write(std::size_t bytes) {
    while (bytes >= frame_bytes) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) return;
        size -= size % frame_bytes;
        if (size == 0) {
            pa_stream_cancel_write(stream_);
            return;
        }
        const std::size_t frames = size / frame_bytes;
        if (rendering_) {
            render_(static_cast<float*>(data), frames);
        } else {
            std::memset(data, 0, size);
        }
        if (pa_stream_write(stream_, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        bytes -= size;
    }
    if (std::chrono::steady_clock::now() - last_timing_request_ >= timing_interval) askTiming();
}

void PulseOutput::askTiming() {
    last_timing_request_ = std::chrono::steady_clock::now();
    if (pa_operation* asked = pa_stream_update_timing_info(stream_, &PulseOutput::onTimingUpdate, this))
        pa_operation_unref(asked);
}

}  // namespace battues
