/*
 * Opens one stream, feeds it the samples block by block as stereo frames, then waits for the
 * server to finish; a failure at any step throws, and the stream is still freed.
 */
#include "bench/pulse_playback.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace battues::bench {

namespace {
constexpr unsigned channels = 2;
// Written a little at a time, so that a write never asks the server for seconds of room.
constexpr std::size_t frames_per_write = 4800;

// Lets unique_ptr free the stream on every way out, including a throw in the middle of the writes.
struct StreamCloser {
    void operator()(pa_simple* stream) const { pa_simple_free(stream); }
};

void check(int result, int error, const char* what) {
    if (result < 0) throw std::runtime_error(std::string(what) + ": " + pa_strerror(error));
}
}  // namespace

void playThroughServer(const std::vector<float>& mono, int rate, const std::string& sink) {
    pa_sample_spec sample_format{};
    sample_format.format = PA_SAMPLE_FLOAT32NE;
    sample_format.rate = static_cast<std::uint32_t>(rate);
    sample_format.channels = channels;
    int error = 0;
    const std::unique_ptr<pa_simple, StreamCloser> stream(
        pa_simple_new(nullptr, "battues-bench", PA_STREAM_PLAYBACK, sink.empty() ? nullptr : sink.c_str(),
                      "carried clicks", &sample_format, nullptr, nullptr, &error));
    if (!stream) throw std::runtime_error(std::string("cannot play: ") + pa_strerror(error));
    std::vector<float> interleaved;
    for (std::size_t start = 0; start < mono.size(); start += frames_per_write) {
        // The last block may be short: 10000 samples go out as 4800, 4800 and 400.
        const std::size_t end = std::min(mono.size(), start + frames_per_write);
        interleaved.clear();
        // Repeats each sample once per channel, so a, b becomes a, a, b, b.
        for (std::size_t i = start; i < end; ++i) interleaved.insert(interleaved.end(), channels, mono[i]);
        // The length is in bytes, not frames: a full block is 4800 * 2 * 4 = 38400.
        check(pa_simple_write(stream.get(), interleaved.data(), interleaved.size() * sizeof(float), &error), error,
              "cannot play");
    }
    // A write returns once its data is buffered, so freeing the stream without this wait could cut
    // off the end.
    check(pa_simple_drain(stream.get(), &error), error, "cannot play to the end");
}

}  // namespace battues::bench
