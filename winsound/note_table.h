#pragma once
// The notes the mixer plays, as samples in memory: the carried notes decoded, or a test's own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "winsound/carried_notes.h"

namespace battues {

struct NoteRelease {
    std::size_t held_frames = 0;      // the note off comes this many frames after the note on
    std::vector<std::int16_t> tail;   // from that note off on, to silence
};

struct NoteSound {
    int key = 0;
    std::vector<std::int16_t> held;     // from the note on to the longest release's note off
    std::vector<NoteRelease> releases;  // shortest first; the last one's held_frames is held.size()
};

struct NoteTable {
    int rate = 0;
    double onset_delay_frames = 0;
    std::vector<NoteSound> notes;

    // The note of `key`, or null when it is not carried.
    const NoteSound* find(int key) const;
};

// Decodes `carried`; on failure says why in `problem` and returns nothing.
std::optional<NoteTable> decodeNoteTable(const CarriedNotes& carried, std::string& problem);

// Whether `table` is one the mixer can play: a whole number of frames per ms, and every note
// with releases in increasing order, the last at the end of its held part. Says why not in
// `problem`.
bool playableNoteTable(const NoteTable& table, std::string& problem);

}  // namespace battues
