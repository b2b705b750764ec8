#pragma once
// Records the default sink's monitor in-process (PulseAudio simple API), keeping for the whole
// recording where its first sample stands on the steady clock, so that onsets found in the
// recording can be compared with the instants the notes were scheduled or asked for.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct pa_simple;

namespace battues::bench {

class MonitorCapture {
public:
    // Connects to `source` (e.g. "battues_null.monitor") at `rate` Hz, mono float; throws on failure.
    MonitorCapture(const std::string& source, int rate);
    ~MonitorCapture();

    // Stops recording and returns the samples.
    std::vector<float> stop();
    // Steady-clock instant of sample 0: the earliest reading of (read time - latency - position).
    std::chrono::steady_clock::time_point startTime() const;
    int rate() const { return rate_; }

    // Frames per read: small, so that each read's time tells where its samples stand.
    static constexpr int frames_per_read = 128;

private:
    void run();

    int rate_;
    pa_simple* stream_ = nullptr;
    std::atomic<bool> running_{true};
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    std::chrono::steady_clock::duration best_start_ = std::chrono::steady_clock::duration::max();
    std::thread thread_;
};

}  // namespace battues::bench
