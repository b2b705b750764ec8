/*
 * Packs notes and silencing commands into short messages and sends them through one port, each
 * stamped from the clock's timeline. The feedback signals all come down to joue(), which sleeps
 * between its note on and note off, so notes follow one another on the caller's thread with no
 * queue here. The handle in sortie is filled by ouvre(), used by every send and set back to 0 by
 * ferme().
 */
#include "midi/tmidi.h"

#include "common/random_draw.h"

namespace battues {

using namespace midi_signals;

TMidi::TMidi(MidiPort& port, Clock& clock,
             std::function<void(const std::string&)> showNoDeviceMessage)
    : port_(port), clock_(clock), showNoDeviceMessage_(std::move(showNoDeviceMessage)) {
    sortie = 0;
    ouverture = ouvre();
}

std::int32_t TMidi::ouvre() {
    if (port_.countOutputDevices() == 0) {
        if (showNoDeviceMessage_) showNoDeviceMessage_(no_device_message);
        return midi_numbers::no_device_result;
    }
    const MidiResult result = port_.open(sortie);
    for (int channel = 1; channel <= midi_numbers::channel_count; ++channel)
        silence(static_cast<std::uint8_t>(channel));
    return result;
}

MidiResult TMidi::envoie(std::uint32_t message) {
    return port_.send(sortie, message, clock_.timelineNow());
}

void TMidi::silence(std::uint8_t channel) {
    // Channels count from 1 here but from 0 in the status byte: 1 gives 0xB0 and 16 gives 0xBF. A
    // 0 would give 0xAF, another kind of message.
    envoie(packShortMessage(midi_numbers::control_change_status + channel - 1u,
                            midi_numbers::all_notes_off_controller, 0));
}

void TMidi::joue(int note, int duree) {
    const std::uint32_t key = static_cast<std::uint32_t>(note) & 0xFFu;
    // A stopped output takes a few tens of ms to start: waited for before the stamp, it delays
    // the playback as a whole instead of pushing every note after the first one later.
    port_.readyToSound();
    const TimelinePoint stamp = clock_.timelineNow();
    const int sent =
        port_.send(sortie, packShortMessage(midi_numbers::note_on_status, key, midi_numbers::velocity),
                   stamp);
    // Read before the note off goes out, so that it is the note on's sounding time.
    last_note_heard_at_ = sent == midi_ok ? port_.lastSoundingTime() : stamp;
    clock_.sleep(duree);
    envoie(packShortMessage(midi_numbers::note_off_status, key, 0));
}

void TMidi::jouesuite(const std::string& text, int duree) {
    // "8687888990" makes 5 pairs, the first '8' and '6' giving 86. Characters are not checked to
    // be digits.
    const std::size_t pairs = text.size() / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        const int tens = text[2 * i] - '0';
        const int units = text[2 * i + 1] - '0';
        joue(tens * 10 + units, duree);
    }
}

void TMidi::bravo() { jouesuite(bravo_notes, bravo_note_ms); }

void TMidi::erreur() { jouesuite(erreur_notes, erreur_note_ms); }

void TMidi::hasard() {
    for (int i = 0; i < hasard_note_count; ++i)
        joue(clockSeededDraw(clock_, hasard_draw_size) + hasard_lowest_note, hasard_note_ms);
}

MidiResult TMidi::ferme() {
    for (int channel = 1; channel <= midi_numbers::channel_count; ++channel)
        silence(static_cast<std::uint8_t>(channel));
    // Closing comes after the silencing, which still needs the handle.
    const MidiResult result = port_.close(sortie);
    sortie = 0;
    return result;
}

}  // namespace battues
