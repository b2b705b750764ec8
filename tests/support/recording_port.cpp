/*
 * Accepts MIDI messages without playing them, storing each with its virtual time in milliseconds.
 * A successful open must come before send or close will accept the handle. The two note-on queries
 * filter the same list in the same order, so their results match index by index.
 */
#include "tests/support/recording_port.h"

#include "tests/support/virtual_clock.h"

namespace battues::testing {

MidiResult RecordingPort::open(MidiHandle& handle) {
    ++opens;
    if (open_result_ != midi_ok) return open_result_;
    is_open_ = true;
    handle = opened_handle;
    return midi_ok;
}

MidiResult RecordingPort::send(MidiHandle handle, std::uint32_t message, TimelinePoint when) {
    if (!is_open_ || handle != opened_handle) {
        ++rejected_sends;
        return midi_error_invalid_handle;
    }
    messages.push_back({VirtualClock::toMs(when), message});
    // A message stamped 1000 ms with a latency of 20 ms is last heard at 1020 ms.
    last_sounding_ = when + latency_;
    return midi_ok;
}

MidiResult RecordingPort::close(MidiHandle handle) {
    ++closes;
    if (!is_open_ || handle != opened_handle) return midi_error_invalid_handle;
    is_open_ = false;
    return midi_ok;
}

std::vector<int> RecordingPort::noteOns() const {
    std::vector<int> notes;
    for (const auto& m : messages)
        if (m.isNoteOn()) notes.push_back(m.data1());
    return notes;
}

std::vector<std::int64_t> RecordingPort::noteOnTimes() const {
    std::vector<std::int64_t> times;
    for (const auto& m : messages)
        if (m.isNoteOn()) times.push_back(m.at_ms);
    return times;
}

}  // namespace battues::testing
