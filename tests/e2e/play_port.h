#pragma once
// The sound port play_signal plays through: the platform's own.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midi/midi_port.h"

// `soundfonts`: where a SoundFont is looked for instead of the usual places, where the port
// renders with one (Linux); the Windows port carries its notes.
std::unique_ptr<battues::MidiPort> makePlayPort(const std::optional<std::vector<std::string>>& soundfonts);
