#pragma once
// Records a sound server's source (a sink's monitor) in-process through the PulseAudio simple
// API, which PipeWire's pulse server also speaks. Every read is kept with its steady-clock time
// and the stream's reported latency, so that where sample 0 stands on the steady clock can be
// estimated after the fact and its uncertainty shown.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct pa_simple;

namespace battues::bench {

// One read of the recorder: when it returned, how many frames had arrived in all, and the
// latency the stream reported then.
struct CaptureRead {
    std::int64_t steady_ns = 0;
    std::size_t frames = 0;
    std::int64_t latency_us = 0;
};

class MonitorCapture {
public:
    // Connects to `source` (e.g. "battues_null.monitor") at `rate` Hz, mono float, reading
    // `frames_per_read` at a time; throws std::runtime_error on failure.
    MonitorCapture(const std::string& source, int rate, int frames_per_read = default_frames_per_read);
    ~MonitorCapture();
    MonitorCapture(const MonitorCapture&) = delete;
    MonitorCapture& operator=(const MonitorCapture&) = delete;

    // Stops recording (idempotent) and returns every sample.
    std::vector<float> stop();
    // A copy of the samples recorded so far; any thread.
    std::vector<float> snapshot() const;
    // How many frames have arrived so far; any thread.
    std::size_t frameCount() const;
    // Every read so far; any thread.
    std::vector<CaptureRead> reads() const;
    int rate() const { return rate_; }

    // Small, so that each read's time tells where its samples stand (2.7 ms at 48 kHz).
    static constexpr int default_frames_per_read = 128;

private:
    void run();  // the recorder's own thread

    int rate_;
    int frames_per_read_;
    pa_simple* stream_ = nullptr;
    std::atomic<bool> running_{true};
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    std::vector<CaptureRead> reads_;
    std::thread thread_;
};

// Where each recorded sample stands on the steady clock, from the reads' estimates of sample 0
// taken over short windows. Two faults of those estimates are told apart: data a sink rendered
// ahead of real time arrives early (the estimates rise, then settle: the settled level is when
// it is heard), and data the recorder lost (a stopped server) moves every later estimate up at
// once (each level holds until its step). A window on a plateau keeps its level, one on a ramp
// takes the next plateau's. A plateau that slopes is a sink's clock running its own way, and
// is followed along its slope.
class SampleClock {
public:
    SampleClock(const std::vector<CaptureRead>& reads, int rate);
    // Steady-clock ns of (fractional) sample `frame`.
    double steadyNsOf(double frame) const;
    // The fractional sample heard at steady-clock `ns`.
    double frameAt(double ns) const;
    // How many times the level stepped up by more than a window's noise (samples lost).
    std::size_t steps() const { return steps_; }
    // The largest difference, in ns, between a read's estimate and its window's level, over the
    // middle 80 % of the reads: how far a single instant may be off.
    double spreadNs() const { return spread_ns_; }

private:
    struct Segment {
        std::size_t first_frame = 0;
        double sample_zero_ns = 0;
        double ns_per_frame_off = 0;  // how much longer than nominal a frame lasts on the steady clock
    };
    int rate_;
    std::vector<Segment> segments_;
    std::size_t steps_ = 0;
    double spread_ns_ = 0;
};

std::int64_t steadyNowNs();

// Waits until `capture` delivers in step with real time; throws after a few seconds without.
// PulseAudio's null sink takes the recorder's latency only at the end of the block of up to two
// seconds it renders when it wakes, and until then delivers nothing to the recorder and takes
// nothing from a new stream: the recorder, our microphone, settles before the program starts.
void waitUntilInStep(const MonitorCapture& capture);

}  // namespace battues::bench
