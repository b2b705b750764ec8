#pragma once
// The Windows program's MIDI output: the notes it carries, mixed at the sample each is due into
// a WASAPI shared-mode stream, placed from what the stream says is heard (see SequencedPort).
// Without an audio endpoint it counts no device, and the exercise runs silently.

#include <iosfwd>
#include <memory>

#include "sound/sequenced_port.h"

namespace battues {

// `diagnostics`: where a failed set-up is explained (nothing is written there otherwise).
std::unique_ptr<SequencedPort> makeWindowsSoundPort(std::ostream& diagnostics);

}  // namespace battues
