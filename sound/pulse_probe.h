#pragma once
// Whether a PulseAudio server (PulseAudio itself, or PipeWire's pulse server) answers, asked
// without opening a stream: a stream opened and closed only to see whether sound can be had
// wakes the sink and, on PulseAudio's null sink, holds the next stream back for seconds.

#include <chrono>
#include <string>

namespace battues {

// Connects to the server the environment names (PULSE_SERVER, the user's runtime directory),
// never starting one, and disconnects. Blocks at most `timeout`. When it does not answer,
// `why_not` says why, in libpulse's words where it gave them.
bool pulseServerAnswers(std::chrono::milliseconds timeout, std::string& why_not);

}  // namespace battues
