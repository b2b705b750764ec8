/*
 * Splits a packed message into channel, data bytes and kind by masks and shifts alone, so it keeps
 * no state and has no failure result: a kind it does not recognise comes back as unsupported, with
 * the numbers still filled in.
 */
#include "midi/short_message.h"

namespace battues {

namespace {
constexpr std::uint32_t status_byte_mask = 0xFF;
constexpr std::uint32_t kind_mask = 0xF0;
constexpr std::uint32_t channel_mask = 0x0F;
constexpr std::uint32_t data_mask = 0x7F;
constexpr int data1_shift = 8;
constexpr int data2_shift = 16;
constexpr std::uint32_t note_off_kind = 0x80;
constexpr std::uint32_t note_on_kind = 0x90;
constexpr std::uint32_t control_change_kind = 0xB0;
constexpr std::uint32_t program_change_kind = 0xC0;
constexpr std::uint32_t pitch_bend_kind = 0xE0;
}  // namespace

ShortMessage readShortMessage(std::uint32_t message) {
    const std::uint32_t status = message & status_byte_mask;
    ShortMessage read;
    read.channel = static_cast<int>(status & channel_mask);
    // The 7-bit mask keeps both data values in 0..127: 0x5F5690 gives data1 86 and data2 95.
    read.data1 = static_cast<int>((message >> data1_shift) & data_mask);
    read.data2 = static_cast<int>((message >> data2_shift) & data_mask);
    switch (status & kind_mask) {
        // Needs data2 read beforehand: 0x5690 has the note on kind but data2 is 0, so it becomes
        // note_off.
        case note_on_kind: read.kind = read.data2 > 0 ? MessageKind::note_on : MessageKind::note_off; break;
        case note_off_kind: read.kind = MessageKind::note_off; break;
        case control_change_kind: read.kind = MessageKind::control_change; break;
        case program_change_kind: read.kind = MessageKind::program_change; break;
        case pitch_bend_kind: read.kind = MessageKind::pitch_bend; break;
        default: read.kind = MessageKind::unsupported; break;
    }
    return read;
}

}  // namespace battues
