#pragma once
// The one place that chooses the Windows program's MIDI port.

#include <memory>
#include <ostream>

#include "midi/midi_port.h"

namespace battues::win32 {

// The port the program plays through; `diagnostics` hears why no device could be had.
std::unique_ptr<MidiPort> makeProgramPort(std::ostream& diagnostics);

}  // namespace battues::win32
