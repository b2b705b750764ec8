#pragma once
// The clicks as the browser build plays them: the carried notes decoded as the core decodes
// them, each note's held part from its note on to its note off, then the release tail carried
// for the length nearest the held one, started at that very instant (web/core's sound port).
// A click can also be read a fraction of a frame late by linear interpolation, as a browser
// reads a buffer it starts between two frames, to compare the recordings with.

#include <string>
#include <vector>

#include "winsound/note_table.h"

namespace battues::bench {

// `key` held `held_ms`, then its tail, as float samples at the table's rate; empty when the
// table does not carry the key. Sample 0 is the note on (the held part's frame 0).
// `start_fraction` in [0, 1): how far past a frame the parts start (0: sample for sample;
// 0.5: each frame the mean of two neighbours).
std::vector<float> carriedClick(const NoteTable& table, int key, int held_ms, double start_fraction);

// The table built into the programs, decoded; throws std::runtime_error with the decoder's reason.
NoteTable decodedCarriedNotes();

}  // namespace battues::bench
