#pragma once
// Small note tables whose samples tell where they come from, for the Windows sound layer's tests.

#include <cstdint>
#include <vector>

#include "winsound/note_table.h"

namespace battues::testing {

// `frames` samples of `value`.
inline std::vector<std::int16_t> constant(std::size_t frames, std::int16_t value) {
    return std::vector<std::int16_t>(frames, value);
}

// A note of `key` whose held part is `held` and whose releases are `releases` (shortest first,
// the last at the held part's end).
inline NoteSound note(int key, std::vector<std::int16_t> held, std::vector<NoteRelease> releases) {
    return NoteSound{key, std::move(held), std::move(releases)};
}

inline NoteTable table(int rate, std::vector<NoteSound> notes, double onset_delay_frames = 0) {
    return NoteTable{rate, onset_delay_frames, std::move(notes)};
}

}  // namespace battues::testing
