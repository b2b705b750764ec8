#include "sound/pulse_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sound/annotated_mutex.h"

namespace battues {

namespace {
constexpr const char* client_name = "Reconnaissance auditive de battues";
constexpr const char* stream_name = "Battues";
constexpr std::size_t frame_bytes = PulseOutput::channels * sizeof(float);
constexpr std::uint32_t server_default = static_cast<std::uint32_t>(-1);
constexpr double us_per_ms = 1000.0;
constexpr const char* connection_part = "the connection to the sound server";
constexpr const char* stream_part = "the playback stream";

using LoopLock = ScopedLock<const pulse::Loop>;

std::uint32_t bytesFor(std::chrono::milliseconds span) {
    return static_cast<std::uint32_t>(PulseOutput::sample_rate * span.count() / 1000 * frame_bytes);
}

std::string told(const char* part, int error) { return std::string(part) + ": " + pa_strerror(error); }
}  // namespace

PulseOutput::PulseOutput(Render render, Notice notice) : render_(std::move(render)), notice_(std::move(notice)) {}

std::unique_ptr<PulseOutput> PulseOutput::start(Render render, Notice notice, std::chrono::milliseconds timeout,
                                                std::string& failure) {
    std::unique_ptr<PulseOutput> output(new PulseOutput(std::move(render), std::move(notice)));
    failure = output->connect(timeout);
    if (!failure.empty()) return nullptr;
    return output;
}

std::string PulseOutput::connect(std::chrono::milliseconds timeout) {
    if (!loop_) return "libpulse could not make its main loop";
    {
        LoopLock lock(loop_);
        context_.reset(pa_context_new(loop_.api(), client_name));
        if (!context_) return "libpulse could not make a connection";
        pa_context_set_state_callback(context_.get(), &PulseOutput::onContextState, this);
        if (pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return told(connection_part, pa_context_errno(context_.get()));
    }
    if (!loop_.start()) return "libpulse could not start its thread";
    if (!waitFor(timeout, [this] { return context_ready_.load() || failed_.load(); }))
        return "the sound server did not answer within " + std::to_string(timeout.count()) + " ms";
    if (failed_) return failure();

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
    {
        LoopLock lock(loop_);
        stream_.reset(pa_stream_new(context_.get(), stream_name, &spec, nullptr));
        if (!stream_) return told(stream_part, pa_context_errno(context_.get()));
        pa_stream_set_state_callback(stream_.get(), &PulseOutput::onStreamState, this);
        pa_stream_set_write_callback(stream_.get(), &PulseOutput::onWrite, this);
        pa_stream_set_started_callback(stream_.get(), &PulseOutput::onStarted, this);
        pa_stream_set_underflow_callback(stream_.get(), &PulseOutput::onUnderflow, this);
        if (pa_stream_connect_playback(stream_.get(), nullptr, &attributes, flags, nullptr, nullptr) < 0)
            return told(stream_part, pa_context_errno(context_.get()));
    }
    if (!waitFor(timeout, [this] { return stream_ready_.load() || failed_.load(); }))
        return "the sound server did not set the stream up within " + std::to_string(timeout.count()) + " ms";
    return failed_ ? failure() : std::string();
}

PulseOutput::~PulseOutput() {
    if (!loop_) return;
    {
        LoopLock lock(loop_);
        stream_.reset();
        context_.reset();
    }
    // loop_ is destroyed last, once its thread has stopped.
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
    LoopLock lock(loop_);
    if (!clock_known_ || !stream_) return std::nullopt;
    const double since_us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - reported_at_).count();
    return (reported_heard_us_ + since_us) / us_per_ms;
}

std::string PulseOutput::failure() const {
    LoopLock lock(loop_);
    return failed_part_ ? told(failed_part_, failure_code_) : std::string();
}

void PulseOutput::stopRendering() {
    LoopLock lock(loop_);
    rendering_ = false;
}

void PulseOutput::setPlaying(bool playing) {
    LoopLock lock(loop_);
    // The clock read before a pause says nothing of the next run: wait for a fresh report.
    clock_known_ = false;
    playing_ = playing;
    if (!stream_) return;
    if (pa_operation* asked = pa_stream_cork(stream_.get(), playing ? 0 : 1, nullptr, nullptr)) pa_operation_unref(asked);
    if (playing) askTiming();
}

void PulseOutput::onContextState(pa_context* context, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    output->loop_.heldByCallback();
    const pa_context_state_t state = pa_context_get_state(context);
    output->settle(output->context_ready_, state == PA_CONTEXT_READY,
                   state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED, connection_part,
                   pa_context_errno(context));
}

void PulseOutput::onStreamState(pa_stream* stream, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    output->loop_.heldByCallback();
    const pa_stream_state_t state = pa_stream_get_state(stream);
    output->settle(output->stream_ready_, state == PA_STREAM_READY,
                   state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED, stream_part,
                   pa_context_errno(pa_stream_get_context(stream)));
}

void PulseOutput::settle(std::atomic<bool>& ready, bool now_ready, bool now_over, const char* what, int error) {
    if (now_ready) {
        ready = true;
    } else if (now_over) {
        if (!failed_part_) {
            failed_part_ = what;
            failure_code_ = error;
        }
        failed_ = true;
        if (notice_) notice_();
    } else {
        return;  // still connecting
    }
    wakeWaiters();
}

void PulseOutput::onWrite(pa_stream*, std::size_t bytes, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    output->loop_.heldByCallback();
    output->write(bytes);
}

void PulseOutput::onStarted(pa_stream*, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    output->loop_.heldByCallback();
    output->askTiming();
}

void PulseOutput::onUnderflow(pa_stream*, void* self) { ++static_cast<PulseOutput*>(self)->underflows_; }

void PulseOutput::onTimingUpdate(pa_stream* stream, int success, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    output->loop_.heldByCallback();
    if (!success) return;
    if (const pa_timing_info* timing = pa_stream_get_timing_info(stream)) output->takeTimingReport(*timing);
}

void PulseOutput::takeTimingReport(const pa_timing_info& timing) {
    if (!playing_ || !timing.playing || timing.read_index_corrupt) return;
    // What the server had read of the stream, less what its sink still holds, as of the
    // reply's arrival (the reply took transport_usec to come).
    const double read_us = static_cast<double>(std::max<std::int64_t>(timing.read_index, 0)) /
                           static_cast<double>(frame_bytes) / sample_rate * 1e6;
    reported_heard_us_ = std::max(0.0, read_us + static_cast<double>(timing.transport_usec) -
                                           static_cast<double>(timing.sink_usec));
    reported_at_ = std::chrono::steady_clock::now();
    if (clock_known_) return;
    clock_known_ = true;
    if (notice_) notice_();
}

void PulseOutput::write(std::size_t bytes) {
    while (bytes >= frame_bytes) {
        void* data = nullptr;
        std::size_t size = std::min(bytes, max_render_frames * frame_bytes);
        if (pa_stream_begin_write(stream_.get(), &data, &size) < 0 || !data) return;
        size -= size % frame_bytes;
        if (size == 0) {
            pa_stream_cancel_write(stream_.get());
            return;
        }
        const std::size_t frames = size / frame_bytes;
        if (rendering_) {
            render_(static_cast<float*>(data), frames);
        } else {
            std::memset(data, 0, size);
        }
        if (pa_stream_write(stream_.get(), data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        bytes -= size;
    }
    if (std::chrono::steady_clock::now() - last_timing_request_ >= timing_interval) askTiming();
}

void PulseOutput::askTiming() {
    last_timing_request_ = std::chrono::steady_clock::now();
    if (pa_operation* asked = pa_stream_update_timing_info(stream_.get(), &PulseOutput::onTimingUpdate, this))
        pa_operation_unref(asked);
}

}  // namespace battues
