#pragma once
// Reading a packed short MIDI message: what kind it is, and whether it makes sound.

#include <cstdint>

namespace battues {

enum class MessageKind {
    note_on,         // a note on with a velocity above 0: the only kind that makes sound
    note_off,        // includes a note on at velocity 0
    control_change,
    program_change,
    pitch_bend,
    unsupported,     // system messages, running status, key and channel pressure
};

struct ShortMessage {
    MessageKind kind = MessageKind::unsupported;
    int channel = 0;  // 0..15
    int data1 = 0;
    int data2 = 0;
};

ShortMessage readShortMessage(std::uint32_t message);

// The 14-bit value of a pitch bend message.
constexpr int pitchBendValue(const ShortMessage& message) { return message.data1 | (message.data2 << 7); }

}  // namespace battues
