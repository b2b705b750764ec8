#pragma once
// Plays samples through a plain playback stream of the sound server (the PulseAudio simple API,
// float samples, the same sound on both sides), as a browser's output hands them over: the
// server mixes them into its sink like any other stream's.

#include <string>
#include <vector>

namespace battues::bench {

// Plays `mono` at `rate` Hz on `sink` (empty: the server's default sink) and returns once the
// server has played it all; throws std::runtime_error when the stream cannot be made or fed.
void playThroughServer(const std::vector<float>& mono, int rate, const std::string& sink);

}  // namespace battues::bench
