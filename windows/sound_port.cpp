#include "windows/sound_port.h"

#include "midi/no_device_port.h"

namespace battues::win32 {

// No sound layer for Windows yet: the program says that no instrument was found and runs the
// exercise in silence, with its timing unchanged.
std::unique_ptr<MidiPort> makeProgramPort(std::ostream& diagnostics) {
    diagnostics << "battues: no sound output on Windows in this build\n";
    return std::make_unique<NoDevicePort>();
}

}  // namespace battues::win32
