#pragma once
// The one place that chooses the Windows program's MIDI port.

#include <memory>
#include <ostream>

#include "sound/sequenced_port.h"

namespace battues::win32 {

// The port the program plays through; `diagnostics` hears why no device could be had.
std::unique_ptr<SequencedPort> makeProgramPort(std::ostream& diagnostics);

}  // namespace battues::win32
