/*
 * Builds the FluidSynth port that play_signal plays through.
 */
#include "tests/e2e/play_port.h"

#include "sound/fluidsynth_port.h"

std::unique_ptr<battues::MidiPort> makePlayPort(const std::optional<std::vector<std::string>>& soundfonts) {
    // An empty list still replaces the defaults.
    return std::make_unique<battues::FluidSynthPort>(soundfonts.value_or(battues::defaultSoundFontPaths()));
}
