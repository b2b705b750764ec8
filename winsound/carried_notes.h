#pragma once
// The notes the program carries: every note it can send, at each length it is sent, rendered at
// build time by FluidSynth from the General MIDI SoundFont (winsound/renderer) and coded with
// note_codec. The definition is a source generated at build time.
//
// A note of one pitch starts the same at every length (FluidSynth is deterministic): it is
// carried once as it sounds held, from its note on to its longest length, and once for each
// length as it sounds from that length's note off to silence (its release tail).

#include <cstdint>
#include <span>

namespace battues {

// Samples of one part of a note: `frames` mono 16-bit samples coded in `bytes` bytes at
// `offset` of the table's bytes.
struct CarriedPart {
    std::uint32_t offset = 0;
    std::uint32_t bytes = 0;
    std::uint32_t frames = 0;
};

struct CarriedRelease {
    int held_ms = 0;   // the note off comes this long after the note on
    CarriedPart tail;  // from that note off on
};

struct CarriedNote {
    int key = 0;            // MIDI note number, channel 1, velocity 95
    CarriedPart held;       // from the note on to its longest length
    std::span<const CarriedRelease> releases;  // shortest length first
};

struct CarriedNotes {
    int rate = 0;                   // frames per second
    // How far into its frames a note's sound begins: the delay of the filter that brought the
    // synthesizer's rate down to `rate`. A note on is heard this much after its frame 0.
    double onset_delay_frames = 0;
    std::span<const std::uint8_t> bytes;
    std::span<const CarriedNote> notes;  // by key
    const char* soundfont = "";          // what they were rendered from
};

// The table built into the program.
const CarriedNotes& carriedNotes();

}  // namespace battues
