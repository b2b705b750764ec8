#pragma once
// A MIDI port that records every accepted message with its virtual time.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "midi/midi_port.h"

namespace battues::testing {

struct RecordedMessage {
    std::int64_t at_ms;
    std::uint32_t message;
    int status() const { return static_cast<int>(message & 0xFF); }
    int data1() const { return static_cast<int>((message >> 8) & 0xFF); }
    int data2() const { return static_cast<int>((message >> 16) & 0xFF); }
    bool isNoteOn() const { return status() == 0x90; }
    bool isNoteOff() const { return status() == 0x80; }
};

class RecordingPort final : public MidiPort {
public:
    explicit RecordingPort(int devices = 1, MidiResult open_result = midi_ok)
        : devices_(devices), open_result_(open_result) {}

    // How long after its stamp an accepted message is heard (0: at its stamp).
    void setLatency(std::chrono::milliseconds latency) { latency_ = latency; }

    int countOutputDevices() override { return devices_; }
    MidiResult open(MidiHandle& handle) override;
    MidiResult send(MidiHandle handle, std::uint32_t message, TimelinePoint when) override;
    MidiResult close(MidiHandle handle) override;
    TimelinePoint lastSoundingTime() const override { return last_sounding_; }
    void readyToSound() override {
        ++readies;
        if (on_ready) on_ready();
    }

    // Runs at each readyToSound (a test's stand-in for an output taking time to start).
    std::function<void()> on_ready;
    int readies = 0;

    std::vector<RecordedMessage> messages;
    int opens = 0;
    int closes = 0;
    int rejected_sends = 0;

    // Note numbers of the note-on messages, in order.
    std::vector<int> noteOns() const;
    // Times of the note-on messages, in order.
    std::vector<std::int64_t> noteOnTimes() const;
    void clear() { messages.clear(); }

private:
    static constexpr MidiHandle opened_handle = 42;
    int devices_;
    MidiResult open_result_;
    bool is_open_ = false;
    std::chrono::milliseconds latency_{0};
    TimelinePoint last_sounding_{};
};

}  // namespace battues::testing
