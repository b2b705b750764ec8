#pragma once
// An audio device in virtual time, as WASAPI's shared mode plays: the stream keeps a queue of
// rendered frames topped up; every millisecond the endpoint takes a millisecond of it, which is
// heard device_ms later (the endpoint's own buffering), and the stream reports what has been
// heard. A stalled endpoint takes nothing and hears nothing. The test moves time on.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/monotonic_clock.h"
#include "winsound/audio_stream.h"

namespace battues::testing {

class FakeMonotonicClock final : public MonotonicClock {
public:
    TimelinePoint now() const override { return now_; }
    double nowMs() const { return std::chrono::duration<double, std::milli>(now_.time_since_epoch()).count(); }
    TimelinePoint now_ = TimelinePoint{} + std::chrono::seconds(1000);
};

class FakeStream;

// What the test sets and reads; shared by the device and its streams.
struct FakeEndpoint {
    explicit FakeEndpoint(FakeMonotonicClock& clock) : clock(clock) {}

    // One millisecond of virtual time: the stream open now plays it.
    void play1ms();

    FakeMonotonicClock& clock;
    bool available = true;
    std::string problem;            // what the device says went wrong
    std::size_t queued_frames = 480;  // how far ahead the stream keeps its queue
    int device_ms = 15;
    int frames_per_ms = 48;
    bool stalled = false;
    int opens = 0;
    FakeStream* stream = nullptr;   // the stream open now
    std::vector<float> heard;       // every frame heard, left side
    std::vector<double> heard_at;   // when each was heard, in virtual ms
};

class FakeStream final : public AudioStream {
public:
    FakeStream(FakeEndpoint& endpoint, AudioDevice::Render render) : endpoint_(endpoint), render_(std::move(render)) {
        endpoint_.stream = this;
    }
    ~FakeStream() override {
        if (endpoint_.stream == this) endpoint_.stream = nullptr;
    }

    std::optional<double> heardMs() const override {
        if (!playing_) return std::nullopt;
        // A sender waits for the stream to tell: the endpoint plays on meanwhile.
        if (!known_) endpoint_.play1ms();
        if (!known_) return std::nullopt;
        return static_cast<double>(heard_frames_) / endpoint_.frames_per_ms;
    }
    bool failed() const override { return failed_; }
    void setPlaying(bool playing) override {
        playing_ = playing;
        known_ = false;
        heard_at_start_ = heard_frames_;
        if (playing) topUp();
    }
    void stopRendering() override { rendering_ = false; }

    // The endpoint's millisecond.
    void play1ms() {
        if (!playing_ || endpoint_.stalled) return;
        const double start_ms = endpoint_.clock.nowMs();
        for (int i = 0; i < endpoint_.frames_per_ms; ++i) {
            in_device_.push_back(queue_.empty() ? 0.0f : queue_.front());
            if (!queue_.empty()) queue_.pop_front();
        }
        const auto device_frames = static_cast<std::size_t>(endpoint_.device_ms * endpoint_.frames_per_ms);
        for (int i = 0; in_device_.size() > device_frames; ++i) {
            endpoint_.heard.push_back(in_device_.front());
            endpoint_.heard_at.push_back(start_ms + static_cast<double>(i) / endpoint_.frames_per_ms);
            in_device_.pop_front();
            ++heard_frames_;
        }
        if (heard_frames_ > heard_at_start_) known_ = true;
        topUp();
    }

    bool playing() const { return playing_; }
    bool failed_ = false;

private:
    void topUp() {
        if (queue_.size() >= endpoint_.queued_frames) return;
        const std::size_t frames = endpoint_.queued_frames - queue_.size();
        std::vector<float> out(frames * 2, 0.0f);
        if (rendering_) render_(out.data(), frames);
        for (std::size_t i = 0; i < frames; ++i) queue_.push_back(out[2 * i]);
    }

    FakeEndpoint& endpoint_;
    AudioDevice::Render render_;
    bool playing_ = false;
    bool known_ = false;
    bool rendering_ = true;
    std::size_t heard_frames_ = 0;
    std::size_t heard_at_start_ = 0;
    std::deque<float> queue_;      // rendered, not yet taken by the endpoint
    std::deque<float> in_device_;  // taken, not yet heard
};

inline void FakeEndpoint::play1ms() {
    if (stream) stream->play1ms();
    clock.now_ += std::chrono::milliseconds(1);
}

class FakeAudioDevice final : public AudioDevice {
public:
    explicit FakeAudioDevice(FakeEndpoint& endpoint) : endpoint_(endpoint) {}
    std::string name() const override { return "fake"; }
    bool available() override { return endpoint_.available; }
    std::unique_ptr<AudioStream> open(int, Render render, Notice) override {
        if (!endpoint_.available) return nullptr;
        ++endpoint_.opens;
        return std::make_unique<FakeStream>(endpoint_, std::move(render));
    }
    std::string lastProblem() const override { return endpoint_.problem; }

private:
    FakeEndpoint& endpoint_;
};

}  // namespace battues::testing
