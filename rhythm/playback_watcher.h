#pragma once
// What a playback tells whoever shows its notes as they sound (the beat lights of a replay).

#include <chrono>
#include <optional>

#include "common/clock.h"

namespace battues {

// Which of the three pitches a note has: the cycle accent, a group accent or a plain note.
enum class NoteAccent { Cycle, Group, Plain };

// One note of a playback: its place in the pattern string and when it is heard.
struct HeardNote {
    int group = 0;  // 0-based group of the pattern string; the closing note counts as group 0
    int note = 0;   // 0-based note within its group
    NoteAccent accent = NoteAccent::Cycle;
    TimelinePoint heard_at{};  // on the playing thread's timeline
};

class PlaybackWatcher {
public:
    virtual ~PlaybackWatcher() = default;

    // The note is being heard now; the next one is sent at `next_sent`. GUI thread, from inside
    // the player's wait between two notes: it must neither handle window messages nor wait, so
    // the next note stays on time. Returns when the note's light should go out before the next
    // one, if it should; the player then calls lightOut() at that instant.
    virtual std::optional<TimelinePoint> noteHeard(const HeardNote& note, TimelinePoint next_sent) = 0;

    // The light of the note last heard goes out now. GUI thread, inside the player's wait.
    virtual void lightOut() = 0;

    // The closing note has been sent and the playback returns at once: it is heard at
    // note.heard_at, after the playback, and stands for one beat of `beat`. GUI thread.
    virtual void closingNoteSent(const HeardNote& note, std::chrono::milliseconds beat) = 0;

    // The playback ended early (a stop, or a newer question). GUI thread.
    virtual void playbackStopped() = 0;
};

}  // namespace battues
