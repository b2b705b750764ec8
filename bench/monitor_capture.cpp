#include "bench/monitor_capture.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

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

namespace {
constexpr std::size_t reads_per_window = 200;  // about half a second of 128-frame reads
// Levels of neighbouring windows closer than this are one plateau (the reads' own delivery
// wanders by a few ms); a rise above it is a step: samples lost, which take tens of ms.
constexpr double settled_ns = 15e6;
constexpr double spread_low = 0.1;
constexpr double spread_high = 0.9;
// A plateau this long (about 5 s) shows its slope well beyond the reads' wander.
constexpr std::size_t min_windows_for_slope = 10;
}  // namespace

SampleClock::SampleClock(const std::vector<CaptureRead>& reads, int rate) : rate_(rate) {
    struct Window {
        std::size_t first_frame;
        double level;
        double middle_frame;  // where in the recording the window's level stands
    };
    std::vector<Window> windows;
    std::vector<double> deviations;
    for (std::size_t begin = 0; begin < reads.size(); begin += reads_per_window) {
        const std::size_t end = std::min(reads.size(), begin + reads_per_window);
        std::vector<double> estimates;
        for (std::size_t r = begin; r < end; ++r)
            estimates.push_back(static_cast<double>(reads[r].steady_ns) - reads[r].latency_us * 1e3 -
                                reads[r].frames * ns_per_s / rate);
        std::vector<double> sorted = estimates;
        std::sort(sorted.begin(), sorted.end());
        const double level = sorted[sorted.size() / 2];
        for (double estimate : estimates) deviations.push_back(estimate - level);
        const std::size_t first_frame = begin == 0 ? 0 : reads[begin - 1].frames;
        windows.push_back({first_frame, level, static_cast<double>(reads[(begin + end) / 2].frames)});
    }
    // A window on a plateau (level with the one before it) keeps its level; one on a ramp
    // (data arriving ahead of its time) takes the level of the next plateau.
    auto onPlateau = [&](std::size_t w) {
        if (w > 0) return std::fabs(windows[w].level - windows[w - 1].level) < settled_ns;
        return windows.size() == 1 || std::fabs(windows[1].level - windows[0].level) < settled_ns;
    };
    std::vector<double> chosen(windows.size());
    for (std::size_t w = windows.size(); w-- > 0;) {
        const bool last = w + 1 == windows.size();
        chosen[w] = last || onPlateau(w) ? windows[w].level : chosen[w + 1];
        if (!last && chosen[w + 1] - chosen[w] > settled_ns) ++steps_;
    }
    // One segment per run of windows at one level. A sink's clock may run its own way (PulseAudio's
    // null sink plays 0.03 % fast): the level of a plateau then slopes, by a few ms a minute,
    // and a line through its windows' levels follows it; a short one keeps their median.
    std::vector<Window> plateau;
    auto closeSegment = [&] {
        if (plateau.empty()) return;
        Segment& segment = segments_.back();
        std::vector<double> levels;
        for (const auto& window : plateau) levels.push_back(window.level);
        std::sort(levels.begin(), levels.end());
        segment.sample_zero_ns = levels[levels.size() / 2];
        if (plateau.size() >= min_windows_for_slope) {
            double mean_x = 0, mean_y = 0;
            for (const auto& window : plateau) mean_x += window.middle_frame, mean_y += window.level;
            mean_x /= static_cast<double>(plateau.size());
            mean_y /= static_cast<double>(plateau.size());
            double sxx = 0, sxy = 0;
            for (const auto& window : plateau) {
                sxx += (window.middle_frame - mean_x) * (window.middle_frame - mean_x);
                sxy += (window.middle_frame - mean_x) * (window.level - mean_y);
            }
            if (sxx > 0) {
                segment.ns_per_frame_off = sxy / sxx;
                segment.sample_zero_ns = mean_y - segment.ns_per_frame_off * mean_x;
            }
        }
        plateau.clear();
    };
    for (std::size_t w = 0; w < windows.size(); ++w) {
        if (segments_.empty() || std::fabs(chosen[w] - chosen[w - 1]) >= settled_ns) {
            closeSegment();
            segments_.push_back({windows[w].first_frame, chosen[w]});
        }
        if (chosen[w] == windows[w].level) plateau.push_back(windows[w]);
    }
    closeSegment();
    if (segments_.empty()) segments_.push_back({0, 0});
    if (!deviations.empty()) {
        std::sort(deviations.begin(), deviations.end());
        const double low = deviations[static_cast<std::size_t>(spread_low * (deviations.size() - 1))];
        const double high = deviations[static_cast<std::size_t>(spread_high * (deviations.size() - 1))];
        spread_ns_ = std::max(std::fabs(low), std::fabs(high));
    }
}

double SampleClock::steadyNsOf(double frame) const {
    const Segment* segment = &segments_.front();
    for (const auto& candidate : segments_)
        if (static_cast<double>(candidate.first_frame) <= frame) segment = &candidate;
    return segment->sample_zero_ns + frame * (ns_per_s / rate_ + segment->ns_per_frame_off);
}

double SampleClock::frameAt(double ns) const {
    const auto frameIn = [this, ns](const Segment& segment) {
        return (ns - segment.sample_zero_ns) / (ns_per_s / rate_ + segment.ns_per_frame_off);
    };
    double frame = frameIn(segments_.front());
    for (const auto& segment : segments_) {
        const double candidate = frameIn(segment);
        if (candidate >= static_cast<double>(segment.first_frame)) frame = candidate;
    }
    return frame;
}

void waitUntilInStep(const MonitorCapture& capture) {
    constexpr auto settle_limit = std::chrono::seconds(4);
    constexpr int step_ms = 100;
    constexpr int steps_in_step = 3;
    const auto limit = std::chrono::steady_clock::now() + settle_limit;
    const auto step_frames = static_cast<std::size_t>(capture.rate() * step_ms / 1000);
    int in_step = 0;  // steps in a row that grew by about a step: not a block delivered at once
    while (std::chrono::steady_clock::now() < limit) {
        const std::size_t before = capture.frameCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
        const std::size_t grown = capture.frameCount() - before;
        in_step = grown >= step_frames / 2 && grown <= step_frames * 3 / 2 ? in_step + 1 : 0;
        if (in_step == steps_in_step) return;
    }
    throw std::runtime_error("the recorder did not settle");
}

}  // namespace battues::bench
