#pragma once
// One owner for every FluidSynth object: unique_ptr with the matching delete function.

#include <fluidsynth.h>

#include <memory>

namespace battues::fluid {

struct SettingsDeleter {
    void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};
struct SequencerDeleter {
    void operator()(fluid_sequencer_t* sequencer) const { delete_fluid_sequencer(sequencer); }
};
struct AudioDriverDeleter {
    void operator()(fluid_audio_driver_t* driver) const { delete_fluid_audio_driver(driver); }
};
struct EventDeleter {
    void operator()(fluid_event_t* event) const { delete_fluid_event(event); }
};

using Settings = std::unique_ptr<fluid_settings_t, SettingsDeleter>;
using Synth = std::unique_ptr<fluid_synth_t, SynthDeleter>;
using Sequencer = std::unique_ptr<fluid_sequencer_t, SequencerDeleter>;
using AudioDriver = std::unique_ptr<fluid_audio_driver_t, AudioDriverDeleter>;
using Event = std::unique_ptr<fluid_event_t, EventDeleter>;

}  // namespace battues::fluid
