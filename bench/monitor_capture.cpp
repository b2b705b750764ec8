#include "bench/monitor_capture.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <stdexcept>

namespace battues::bench {

MonitorCapture::MonitorCapture(const std::string& source, int rate) : rate_(rate) {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = static_cast<std::uint32_t>(rate);
    spec.channels = 1;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = frames_per_read * sizeof(float);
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

std::chrono::steady_clock::time_point MonitorCapture::startTime() const {
    std::lock_guard lock(mutex_);
    return std::chrono::steady_clock::time_point(best_start_);
}

void MonitorCapture::run() {
    std::vector<float> chunk(frames_per_read);
    while (running_) {
        int error = 0;
        if (pa_simple_read(stream_, chunk.data(), chunk.size() * sizeof(float), &error) < 0) break;
        const auto now = std::chrono::steady_clock::now();
        const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
        std::lock_guard lock(mutex_);
        samples_.insert(samples_.end(), chunk.begin(), chunk.end());
        const auto position = std::chrono::microseconds(
            static_cast<long long>(samples_.size() * 1'000'000.0 / rate_));
        const auto start = now.time_since_epoch() - std::chrono::microseconds(latency) - position;
        if (start < best_start_) best_start_ = start;
    }
}

}  // namespace battues::bench
