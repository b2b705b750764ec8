#pragma once
// The browser's MIDI port: the notes the program carries, decoded here, each started on the
// audio context's clock at the place NotePlacement gives it; a note whose place has gone by is
// dropped. The context plays once the pupil's first press has unlocked it: before that, and
// in a browser without Web Audio, notes are dropped and the exercise keeps its timing.

#include <map>
#include <optional>
#include <vector>

#include "common/clock.h"
#include "common/monotonic_clock.h"
#include "midi/midi_port.h"
#include "web/core/note_placement.h"
#include "web/core/web_audio.h"
#include "web/core/web_clock.h"
#include "winsound/carried_notes.h"

namespace battues::web {

class WebSoundPort final : public MidiPort {
public:
    // `clock` waits for a context that is starting; `present` reads the present; `waits`, when
    // given, is the clock whose waits a playback leads so that its notes after the first reach
    // the port NotePlacement::send_lead before their stamps.
    WebSoundPort(WebAudio& audio, const CarriedNotes& carried, Clock& clock,
                 const MonotonicClock& present, WebClock* waits = nullptr);

    // 1 once the carried notes are decoded and handed to the page's audio, 0 when either fails.
    int countOutputDevices() override;
    MidiResult open(MidiHandle& handle) override;
    MidiResult send(MidiHandle handle, std::uint32_t message, TimelinePoint when) override;
    MidiResult close(MidiHandle handle) override;
    // Asks a suspended context to play and waits, at most start_timeout, until it plays or is
    // starting.
    void readyToSound() override;
    TimelinePoint lastSoundingTime() const override { return last_heard_at_; }

    // Long enough for a context resumed by the pupil's press to start; short enough that a
    // locked one delays a question barely.
    static constexpr int start_timeout_ms = 150;
    static constexpr int start_poll_ms = 5;
    static constexpr MidiHandle output_handle = 1;

private:
    struct Voice {
        int id = 0;
        double on_place = 0;
    };
    MidiResult noteOn(int key, TimelinePoint when);
    void noteOff(int key, TimelinePoint when);
    void release(int key, const Voice& voice, double off_place);
    // Every note sounding released at `when` (all notes off, a close).
    void releaseAll(TimelinePoint when);
    // The release whose note off lies nearest `held_frames` after the note on.
    int releaseFor(int key, double held_frames) const;

    WebAudio& audio_;
    const CarriedNotes& carried_;
    Clock& clock_;
    const MonotonicClock& present_;
    WebClock* waits_;
    std::optional<bool> available_;
    MidiHandle open_handle_ = 0;
    // Each carried note's releases: how many frames after the note on each note off comes.
    std::map<int, std::vector<std::size_t>> release_frames_;
    NotePlacement placement_;
    std::map<int, Voice> voices_;  // by key: the notes on not yet released
    int next_voice_ = 1;
    TimelinePoint last_heard_at_{};
};

}  // namespace battues::web
