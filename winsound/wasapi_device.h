#pragma once
// The Windows audio output: the default render endpoint in WASAPI's shared mode, each stream
// on a thread of its own (COM's multithreaded apartment, so that the caller's thread keeps
// whatever apartment its window needs). The stream is event driven; it keeps two of the
// endpoint's periods queued (the endpoint takes a period at a time, so one alone would leave
// nothing for a wake-up a little late), and reads the endpoint's clock (IAudioClock: the
// position of what is heard now) every time it is woken.
//
// Under Wine that position is what Wine has handed to PulseAudio, not what the sink plays:
// everything is heard a constant time later than the stream says, the server's own buffering.

#include <memory>
#include <string>

#include "sound/annotated_mutex.h"
#include "winsound/audio_stream.h"

namespace battues {

class WasapiDevice final : public AudioDevice {
public:
    std::string name() const override { return "wasapi"; }
    // A default render endpoint exists and tells its mix format.
    bool available() override EXCLUDES(mutex_);
    std::unique_ptr<AudioStream> open(int rate, Render render, Notice notice) override EXCLUDES(mutex_);
    std::string lastProblem() const override EXCLUDES(mutex_);

    // What the stream asks the endpoint to buffer.
    static constexpr int buffer_ms = 30;
    // How much audio the stream keeps queued ahead of the endpoint, at most: two periods of
    // 10 ms, the shared mode's own.
    static constexpr int queued_ms = 20;

private:
    void setProblem(std::string problem) EXCLUDES(mutex_);

    // Taken alone, never with another lock of the layer: the problem is asked from any thread.
    mutable Mutex mutex_;
    std::string problem_ GUARDED_BY(mutex_);
};

}  // namespace battues
