#include "windows/sound_port.h"

#include "winsound/windows_sound_port.h"

namespace battues::win32 {

// The carried notes mixed into the default output's WASAPI stream; with no audio endpoint it
// counts no device, and the program says that no instrument was found and runs in silence.
std::unique_ptr<SequencedPort> makeProgramPort(std::ostream& diagnostics) {
    return makeWindowsSoundPort(diagnostics);
}

}  // namespace battues::win32
