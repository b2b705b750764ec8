#pragma once
// The MIDI output seam: what the program needs of a MIDI output device. Four operations of a
// device (count, open, send one short message, close) and two of timing: readyToSound, so that a
// stopped output starts before a playback's first note is stamped, and lastSoundingTime, when
// the last message sent is heard.

#include <cstdint>

#include "common/clock.h"

namespace battues {

// Opaque handle of an opened output; 0 is the empty handle.
using MidiHandle = std::uintptr_t;

// Result codes of the port operations, numbered as the Windows multimedia MMSYSERR codes.
enum MidiResult : std::int32_t {
    midi_ok = 0,
    // The message was accepted but could not sound on time (the output stalled or was lost),
    // so it was dropped rather than played late.
    midi_error_dropped = 1,
    midi_error_no_device = 2,
    midi_error_already_open = 4,
    midi_error_invalid_handle = 5,
    // A message this port does not play (system messages, running status).
    midi_error_unsupported_message = 11,
};

class MidiPort {
public:
    virtual ~MidiPort() = default;

    // Number of MIDI output devices; 0 means that none exists.
    virtual int countOutputDevices() = 0;

    // Opens the default output; on success writes its handle and returns midi_ok.
    virtual MidiResult open(MidiHandle& handle) = 0;

    // Sends one packed short message (status in bits 0-7, data bytes in bits 8-15 and 16-23),
    // to sound at `when` on the calling thread's timeline (the present, for a live caller).
    // An empty or closed handle is rejected and nothing is sent.
    virtual MidiResult send(MidiHandle handle, std::uint32_t message, TimelinePoint when) = 0;

    // Releases the device.
    virtual MidiResult close(MidiHandle handle) = 0;

    // Called on the thread that sends, just before it stamps a note on. A port whose output is
    // stopped starts it here and waits until a note stamped afterwards can sound on time, so
    // that the wait falls before the playback's first stamp and not between two of its notes.
    // A port that is always ready does nothing.
    virtual void readyToSound() {}

    // When the message last accepted by send() is heard, on the sender's timeline: its stamp
    // plus the output's latency. Called on the thread that sends.
    virtual TimelinePoint lastSoundingTime() const = 0;
};

}  // namespace battues
