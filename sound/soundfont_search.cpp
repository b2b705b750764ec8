/*
 * Tries a fixed list of SoundFont files in order and stops at the first one the synthesizer loads,
 * so a path's place in the list is its priority.
 */
#include "sound/soundfont_search.h"

#include <filesystem>

namespace battues {

std::vector<std::string> defaultSoundFontPaths() {
    return {
        "/usr/share/sounds/sf2/default-GM.sf2",  "/usr/share/soundfonts/default.sf2",
        "/usr/share/soundfonts/FluidR3_GM.sf2",  "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",    "/usr/share/soundfonts/TimGM6mb.sf2",
        // MuseScore's General MIDI font, which FluidSynth 2.3 reads too.
        "/usr/share/sounds/sf3/default-GM.sf3",
    };
}

int loadFirstSoundFont(fluid_synth_t* synth, const std::vector<std::string>& paths) {
    constexpr int reset_presets = 1;  // channels take their default programs from this font
    for (const auto& path : paths) {
        std::error_code error;
        // With the error_code overload a folder that cannot be read gives false instead of an
        // exception, and the search goes on.
        if (!std::filesystem::is_regular_file(path, error)) continue;
        const int id = fluid_synth_sfload(synth, path.c_str(), reset_presets);
        if (id != FLUID_FAILED) return id;
    }
    return -1;
}

}  // namespace battues
