#pragma once
// Starting FluidSynth's audio output through a driver that can serve a desktop.

#include <string>
#include <vector>

#include "sound/fluidsynth_handles.h"

namespace battues {

// The audio drivers to try, in order, among those this FluidSynth build has: the pulse
// protocol first (PulseAudio, and PipeWire's pulse server, Debian 12's desktop default), then
// PipeWire's own, then the sound card directly. Others (JACK, OSS, SDL, file) are never tried:
// they would start a server of their own, grab a card behind the desktop's back, or make no sound.
std::vector<std::string> audioDriverOrder(fluid_settings_t* settings);

// Starts `driver_name` on `synth`; empty when it does not start.
fluid::AudioDriver startAudioDriver(fluid_settings_t* settings, fluid_synth_t* synth,
                                    const std::string& driver_name);

}  // namespace battues
