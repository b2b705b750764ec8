#pragma once
// TMidi: the one MIDI output object. It owns the output from start-up to shutdown, plays single
// notes on channel 1 and the three feedback signals. Every operation that plays returns only
// when its last note has been stopped.

#include <cstdint>
#include <functional>
#include <string>

#include "common/clock.h"
#include "midi/midi_port.h"

namespace battues {

namespace midi_numbers {
inline constexpr int velocity = 95;
inline constexpr std::uint32_t note_on_status = 0x90;    // channel 1
inline constexpr std::uint32_t note_off_status = 0x80;   // channel 1
inline constexpr std::uint32_t control_change_status = 0xB0;
inline constexpr std::uint32_t all_notes_off_controller = 123;
inline constexpr int channel_count = 16;
inline constexpr int no_device_result = -1;
}  // namespace midi_numbers

// The three feedback signals: each a text of two-digit note numbers played at one length,
// except hasard's, drawn from hasard_draw_size notes upwards of hasard_lowest_note.
namespace midi_signals {
inline constexpr const char* bravo_notes = "8687888990";
inline constexpr int bravo_note_ms = 50;
inline constexpr const char* erreur_notes = "3433323130";
inline constexpr int erreur_note_ms = 100;
inline constexpr int hasard_note_count = 10;
inline constexpr int hasard_draw_size = 24;
inline constexpr int hasard_lowest_note = 72;
inline constexpr int hasard_note_ms = 50;
}  // namespace midi_signals

// Packs a short message as the output expects it.
constexpr std::uint32_t packShortMessage(std::uint32_t status, std::uint32_t data1,
                                         std::uint32_t data2) {
    return (status & 0xFF) | ((data1 & 0xFF) << 8) | ((data2 & 0xFF) << 16);
}

class TMidi {
public:
    // Create: `sortie` starts empty, then ouvre() runs and its result is kept in `ouverture`.
    // `showNoDeviceMessage` shows "Aucun instrument MIDI n'a été trouvé" and returns when the
    // user has dismissed it.
    TMidi(MidiPort& port, Clock& clock, std::function<void(const std::string&)> showNoDeviceMessage);

    TMidi(const TMidi&) = delete;
    TMidi& operator=(const TMidi&) = delete;

    // Handle of the opened output; 0 while no device exists.
    MidiHandle sortie = 0;
    // Result of ouvre(): -1 without device, else the open's result code (0 on success).
    std::int32_t ouverture = 0;

    // Counts the devices, opens the default output, then silences the 16 channels in order
    // (even when the open failed). Without device: the message, -1, nothing sent.
    std::int32_t ouvre();
    // Sends a packed short message now; the result is the port's code.
    MidiResult envoie(std::uint32_t message);
    // All Notes Off on channel 1..16.
    void silence(std::uint8_t channel);
    // Note on (low 8 bits of `note`, velocity 95), wait `duree` ms, true note off.
    void joue(int note, int duree);
    // When the note last started by joue() is heard, on the caller's timeline: the output's
    // sounding time of its note on, or its stamp when no output took it (a silent exercise).
    TimelinePoint lastNoteHeardAt() const { return last_note_heard_at_; }
    // Plays the two-digit note numbers of `text` one after the other; an odd last digit is ignored.
    void jouesuite(const std::string& text, int duree);
    // Right answer: 86 87 88 89 90, 50 ms each.
    void bravo();
    // Wrong press: 34 33 32 31 30, 100 ms each.
    void erreur();
    // Give-up: ten notes 72..95, each a clock-seeded draw taken just before it, 50 ms each.
    void hasard();
    // Silences the 16 channels in order and closes the output. Call once, at shutdown.
    MidiResult ferme();

    static constexpr const char* no_device_message = "Aucun instrument MIDI n'a été trouvé";

private:
    MidiPort& port_;
    Clock& clock_;
    std::function<void(const std::string&)> showNoDeviceMessage_;
    TimelinePoint last_note_heard_at_{};
};

}  // namespace battues
