#pragma once
// The real MIDI output: FluidSynth with a General MIDI SoundFont, played through the desktop's
// sound server, on the steady clock, watched by a thread of its own (see SequencedPort).

#include <iostream>
#include <string>
#include <vector>

#include "common/monotonic_clock.h"
#include "sound/sequenced_port.h"
#include "sound/soundfont_search.h"

namespace battues {

class FluidSynthPort final : public SequencedPort {
public:
    // `soundfont_paths`: where a SoundFont is looked for, in order; `diagnostics`: where a
    // failed set-up is explained (nothing is written there otherwise).
    explicit FluidSynthPort(std::vector<std::string> soundfont_paths = defaultSoundFontPaths(),
                            std::ostream& diagnostics = std::cerr);

private:
    static const SteadyMonotonicClock steady_clock_;
};

}  // namespace battues
