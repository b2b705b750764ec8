#pragma once
// Where a General MIDI SoundFont is looked for, and loading the first one that loads.

#include <fluidsynth.h>

#include <string>
#include <vector>

namespace battues {

// The usual places of a General MIDI SoundFont on Debian, the system default first.
std::vector<std::string> defaultSoundFontPaths();

// The package to install when none of them exists.
inline constexpr const char* soundfont_package = "timgm6mb-soundfont";

// Loads the first of `paths` that the synth accepts and returns its SoundFont id, or -1 when
// none loads. Paths that do not exist are skipped without asking FluidSynth.
int loadFirstSoundFont(fluid_synth_t* synth, const std::vector<std::string>& paths);

}  // namespace battues
