#include "bench/monitor_capture.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace battues::bench {

namespace {
constexpr double ns_per_s = 1e9;
constexpr std::int64_t ns_per_us = 1000;
}  // namespace

std::int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

MonitorCapture::MonitorCapture(const std::string& source, int rate, int frames_per_read)
    : rate_(rate), frames_per_read_(frames_per_read) {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = static_cast<std::uint32_t>(rate);
    spec.channels = 1;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(frames_per_read) * sizeof(float);
    int error = 0;
    stream_ = pa_simple_new(nullptr, "battues-bench", PA_STREAM_RECORD, source.c_str(), "monitor",
                            &spec, nullptr, &attr, &error);
    if (!stream_) throw std::runtime_error(std::string("cannot record: ") + pa_strerror(error));
    thread_ = std::thread([this] { run(); });
}

MonitorCapture::~MonitorCapture() {
    stop();
    if (stream_) pa_simple_free(stream_);
}

std::vector<float> MonitorCapture::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    return samples_;
}

std::vector<float> MonitorCapture::snapshot() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

std::size_t MonitorCapture::frameCount() const {
    std::lock_guard lock(mutex_);
    return samples_.size();
}

std::vector<CaptureRead> MonitorCapture::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

void MonitorCapture::run() {
    std::vector<float> chunk(static_cast<std::size_t>(frames_per_read_));
    while (running_) {
        int error = 0;
        if (pa_simple_read(stream_, chunk.data(), chunk.size() * sizeof(float), &error) < 0) break;
        const std::int64_t now = steadyNowNs();
        const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
        std::lock_guard lock(mutex_);
        samples_.insert(samples_.end(), chunk.begin(), chunk.end());
        reads_.push_back({now, samples_.size(), static_cast<std::int64_t>(latency)});
    }
}

std::int64_t sampleZeroSteadyNs(const std::vector<CaptureRead>& reads, int rate, double percentile) {
    if (reads.empty()) return 0;
    std::vector<std::int64_t> starts;
    starts.reserve(reads.size());
    for (const auto& read : reads) {
        const auto recorded_ns = static_cast<std::int64_t>(std::llround(read.frames * ns_per_s / rate));
        starts.push_back(read.steady_ns - read.latency_us * ns_per_us - recorded_ns);
    }
    std::sort(starts.begin(), starts.end());
    const auto index = static_cast<std::size_t>(std::clamp(percentile, 0.0, 1.0) * (starts.size() - 1));
    return starts[index];
}

}  // namespace battues::bench
