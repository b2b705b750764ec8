#include "web/core/web_sound_port.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <string>

#include "midi/short_message.h"
#include "midi/tmidi.h"

namespace battues::web {

namespace {

constexpr std::uint32_t status_mask = 0xF0;
constexpr std::uint32_t channel_mask = 0x0F;
constexpr std::uint32_t carried_channel = 0;  // MIDI channel 1

}  // namespace

WebSoundPort::WebSoundPort(WebAudio& audio, const CarriedNotes& carried, Clock& clock,
                           const MonotonicClock& present, WebClock* waits)
    : audio_(audio),
      carried_(carried),
      clock_(clock),
      present_(present),
      waits_(waits),
      placement_(carried.rate > 0 ? carried.onset_delay_frames / carried.rate : 0,
                 carried.rate > 0 ? carried.rate : 1) {}

int WebSoundPort::countOutputDevices() {
    if (!available_) {
        available_ = false;
        std::string problem;
        const std::optional<NoteTable> table = decodeNoteTable(carried_, problem);
        if (!table || !playableNoteTable(*table, problem)) {
            std::cerr << "battues: the carried notes cannot be played: " << problem << '\n';
        } else if (audio_.available()) {
            for (const NoteSound& note : table->notes) {
                audio_.loadNote(note, table->rate);
                std::vector<std::size_t>& frames = release_frames_[note.key];
                for (const NoteRelease& each : note.releases) frames.push_back(each.held_frames);
            }
            available_ = true;
        }
    }
    return *available_ ? 1 : 0;
}

MidiResult WebSoundPort::open(MidiHandle& handle) {
    if (countOutputDevices() == 0) return midi_error_no_device;
    if (open_handle_ != 0) return midi_error_already_open;
    open_handle_ = handle = output_handle;
    return midi_ok;
}

MidiResult WebSoundPort::close(MidiHandle handle) {
    if (handle == 0 || handle != open_handle_) return midi_error_invalid_handle;
    releaseAll(clock_.timelineNow());
    open_handle_ = 0;
    return midi_ok;
}

void WebSoundPort::readyToSound() {
    // A note sent after the core stood idle (a press's first) is stamped at the present: the
    // lead of the notes before ends here, and the note takes its playback's mapping afresh.
    if (waits_ != nullptr && waits_->dropLeadIfIdle()) placement_.startPlayback();
    if (open_handle_ == 0) return;
    // A context that plays, or that the pupil's press is starting, takes the note now: its place
    // stands on the context's own clock. Waiting here would push the note's stamp later.
    AudioReading reading = audio_.read();
    if (reading.running || reading.starting) return;
    audio_.resume();
    for (int waited = 0; waited < start_timeout_ms; waited += start_poll_ms) {
        reading = audio_.read();
        if (reading.running || reading.starting) return;
        clock_.sleep(start_poll_ms);
    }
}

MidiResult WebSoundPort::send(MidiHandle handle, std::uint32_t message, TimelinePoint when) {
    if (handle == 0 || handle != open_handle_) return midi_error_invalid_handle;
    const std::uint32_t status = message & status_mask;
    const std::uint32_t channel = message & channel_mask;
    const int key = static_cast<int>((message >> 8) & 0x7F);
    const int velocity = static_cast<int>((message >> 16) & 0x7F);
    if (status == midi_numbers::note_on_status && velocity > 0) {
        if (channel != carried_channel) return midi_error_dropped;
        return noteOn(key, when);
    }
    if (status == midi_numbers::note_off_status || status == midi_numbers::note_on_status) {
        if (channel == carried_channel) noteOff(key, when);
        return midi_ok;
    }
    if (status == midi_numbers::control_change_status &&
        ((message >> 8) & 0x7F) == midi_numbers::all_notes_off_controller) {
        if (channel == carried_channel) releaseAll(when);
        return midi_ok;
    }
    return midi_error_unsupported_message;
}

MidiResult WebSoundPort::noteOn(int key, TimelinePoint when) {
    if (release_frames_.find(key) == release_frames_.end()) return midi_error_dropped;
    const AudioReading reading = audio_.read();
    if (!reading.running && !reading.starting) {
        std::cerr << "battues: note " << key << " dropped, the audio context is not running\n";
        return midi_error_dropped;
    }
    // A key struck again before its note off ends the sounding one there.
    noteOff(key, when);
    const TimelinePoint now = present_.now();
    const std::optional<double> place = placement_.placeNoteOn(when, now, reading);
    // The notes after this one are sent early; while they are, the timeline runs that much
    // ahead of the present, and what is heard is told on the timeline.
    std::chrono::milliseconds timeline_ahead{0};
    if (waits_ != nullptr) {
        waits_->leadWaits(NotePlacement::send_lead);
        timeline_ahead = waits_->waitLead();
    }
    if (!place) {
        // Said in the browser's console: a drop is a fault of timing to be found, never silent.
        std::cerr << "battues: note " << key << " dropped, sent "
                  << std::chrono::duration<double, std::milli>(now - when).count()
                  << " ms after its stamp; the context renders "
                  << (reading.rendered - reading.heard) * 1000 << " ms ahead of what is heard\n";
        return midi_error_dropped;
    }
    const Voice voice{next_voice_++, *place};
    audio_.startHeld(voice.id, key, placement_.samplesStart(*place));
    voices_[key] = voice;
    last_heard_at_ = placement_.heardAt(*place, now, reading) + timeline_ahead;
    return midi_ok;
}

void WebSoundPort::noteOff(int key, TimelinePoint when) {
    const auto found = voices_.find(key);
    if (found == voices_.end()) return;
    const Voice voice = found->second;
    voices_.erase(found);
    release(key, voice, placement_.placeNoteOff(when, present_.now(), audio_.read()));
}

void WebSoundPort::releaseAll(TimelinePoint when) {
    const AudioReading reading = audio_.read();
    const TimelinePoint now = present_.now();
    for (const auto& [key, voice] : voices_) release(key, voice, placement_.placeNoteOff(when, now, reading));
    voices_.clear();
}

void WebSoundPort::release(int key, const Voice& voice, double off_place) {
    // A note released before it has started still sounds from its note on, at its shortest.
    const double place = std::max(off_place, voice.on_place);
    const double held_frames = (place - voice.on_place) * carried_.rate;
    audio_.release(voice.id, key, releaseFor(key, held_frames), placement_.samplesStart(place));
}

int WebSoundPort::releaseFor(int key, double held_frames) const {
    const std::vector<std::size_t>& frames = release_frames_.at(key);
    int nearest = 0;
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (std::abs(static_cast<double>(frames[i]) - held_frames) <
            std::abs(static_cast<double>(frames[nearest]) - held_frames))
            nearest = static_cast<int>(i);
    return nearest;
}

}  // namespace battues::web
