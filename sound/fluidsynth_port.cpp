#include "sound/fluidsynth_port.h"

#include "sound/fluidsynth_engine.h"

namespace battues {

const SteadyMonotonicClock FluidSynthPort::steady_clock_;

FluidSynthPort::FluidSynthPort(std::vector<std::string> soundfont_paths, std::ostream& diagnostics)
    : SequencedPort(std::make_unique<FluidSynthEngine>(std::move(soundfont_paths)), steady_clock_,
                    diagnostics, Watching::own_thread) {}

}  // namespace battues
