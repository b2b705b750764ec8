#pragma once
// Starting FluidSynth's audio output: the desktop's sound server first, then the sound card,
// then whatever else this FluidSynth build offers.

#include <string>
#include <vector>

#include "midi/fluidsynth_handles.h"

namespace battues {

// The audio drivers to try, in order: pulseaudio, alsa, then the build's others. The "file"
// driver is left out: it writes a file instead of making sound.
std::vector<std::string> audioDriverOrder(fluid_settings_t* settings);

// Starts `driver_name` on `synth`; empty when it does not start.
fluid::AudioDriver startAudioDriver(fluid_settings_t* settings, fluid_synth_t* synth,
                                    const std::string& driver_name);

}  // namespace battues
