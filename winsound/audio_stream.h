#pragma once
// The output seam of the carried notes' engine: a device that opens playback streams, each fed
// by a render function on a thread of its own and able to tell how much of it has been heard.
// The real one is WASAPI's shared mode; tests use a fake that plays in virtual time.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace battues {

class AudioStream {
public:
    // Stops and closes the stream and waits for its thread. Never on the stream's own thread.
    virtual ~AudioStream() = default;

    // How much of the stream has been heard at this instant, in ms (what plays now, its own
    // buffering and the device's taken off); empty until it tells, after it has started (or
    // started again) playing. Any thread.
    virtual std::optional<double> heardMs() const = 0;
    // Whether the stream has failed (its device went away). Any thread.
    virtual bool failed() const = 0;
    // Plays or pauses the stream (it opens paused). A paused stream renders nothing, and what
    // it had heard stays counted. Any thread but the stream's own.
    virtual void setPlaying(bool playing) = 0;
    // From now on the render function is never called again (silence is written instead); a
    // render under way has ended when this returns. Any thread but the stream's own.
    virtual void stopRendering() = 0;
};

class AudioDevice {
public:
    // Fills `frames` interleaved stereo frames. Called on the stream's thread.
    using Render = std::function<void(float* interleaved, std::size_t frames)>;
    // Told that the stream's clock became known or that the stream failed. Called on the
    // stream's thread, with no lock of the caller held.
    using Notice = std::function<void()>;

    virtual ~AudioDevice() = default;

    // The output's name, for the log ("wasapi").
    virtual std::string name() const = 0;
    // Whether a stream can be had now, asked without opening one.
    virtual bool available() = 0;
    // A paused stream of stereo frames at `rate`, or null when none can be opened.
    virtual std::unique_ptr<AudioStream> open(int rate, Render render, Notice notice) = 0;
    // What went wrong last, for the user's diagnostics; empty when nothing has.
    virtual std::string lastProblem() const = 0;
};

}  // namespace battues
