/*
 * Builds the Windows sound port on std::cerr, ignoring any SoundFont list.
 */
#include "tests/e2e/play_port.h"

#include <iostream>

#include "winsound/windows_sound_port.h"

std::unique_ptr<battues::MidiPort> makePlayPort(const std::optional<std::vector<std::string>>&) {
    return battues::makeWindowsSoundPort(std::cerr);
}
