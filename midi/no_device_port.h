#pragma once
// A MIDI output with no device behind it: the count is 0, so TMidi says "Aucun instrument MIDI
// n'a été trouvé" and the exercise runs in silence with its timing unchanged.

#include "midi/midi_port.h"

namespace battues {

class NoDevicePort final : public MidiPort {
public:
    int countOutputDevices() override { return 0; }
    MidiResult open(MidiHandle&) override { return midi_error_no_device; }
    MidiResult send(MidiHandle, std::uint32_t, TimelinePoint) override {
        return midi_error_invalid_handle;
    }
    MidiResult close(MidiHandle) override { return midi_error_invalid_handle; }
    TimelinePoint lastSoundingTime() const override { return {}; }
};

}  // namespace battues
