#pragma once
// The sequencer of the carried notes: messages stamped with a tick (a millisecond of rendered
// audio) are played at the first frame of that millisecond as the mixer renders, so each note
// starts at the very sample it is due, however the output asks for its frames. The output's
// thread renders; the port's thread schedules. Thread-safe: its one mutex guards the mixer and
// the queue, and it calls nothing outside while holding it (see winsound/README.md).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "midi/short_message.h"
#include "sound/annotated_mutex.h"
#include "winsound/note_mixer.h"
#include "winsound/note_table.h"

namespace battues {

class NoteSequencer {
public:
    using Tick = std::uint32_t;

    // `table` must outlive the sequencer and be playable (see playableNoteTable).
    explicit NoteSequencer(const NoteTable& table);

    // Milliseconds rendered so far, wrapping like an unsigned 32-bit counter.
    Tick tick() const EXCLUDES(mutex_);
    // The same to the frame: tick() plus the part of the next millisecond already rendered.
    double renderedMs() const EXCLUDES(mutex_);
    // Plays `message` at the first frame of tick `at`; at once (the next frame rendered) when
    // that frame has already been rendered. Messages due at one frame play in the order given.
    void schedule(const ShortMessage& message, Tick at) EXCLUDES(mutex_);
    // Plays `message` at the next frame rendered.
    void applyNow(const ShortMessage& message) EXCLUDES(mutex_);
    // Forgets every message scheduled and not yet played.
    void removeScheduled() EXCLUDES(mutex_);
    // Ends every voice at once, tails and all: the next frame rendered is silent.
    void cutVoices() EXCLUDES(mutex_);
    // Renders the next `frames` frames (interleaved stereo), playing each message at its frame.
    void render(float* interleaved, std::size_t frames) EXCLUDES(mutex_);

    // Notes the table carries are played on this channel only (MIDI channel 1).
    static constexpr int played_channel = 0;
    static constexpr int all_notes_off_controller = 123;

private:
    struct Scheduled {
        std::uint64_t frame = 0;
        std::uint64_t order = 0;  // among messages of one frame
        ShortMessage message;
    };
    void play(const ShortMessage& message) REQUIRES(mutex_);

    const std::uint64_t frames_per_tick_;
    mutable Mutex mutex_;
    NoteMixer mixer_ GUARDED_BY(mutex_);
    std::uint64_t rendered_ GUARDED_BY(mutex_) = 0;  // frames
    std::uint64_t next_order_ GUARDED_BY(mutex_) = 0;
    std::vector<Scheduled> scheduled_ GUARDED_BY(mutex_);  // by frame, then order
};

}  // namespace battues
