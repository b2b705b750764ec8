#pragma once
// Mixes the carried notes as a synthesizer would play them: each note on starts a voice on the
// note's held samples; its note off switches it, at that frame, to the release tail rendered for
// that length, which sounds to silence. Voices add up, as a synthesizer's voices do without
// reverb or chorus. Single-threaded: NoteSequencer guards it.
//
// Notes the table does not carry are silent. A note off between two carried lengths lets the
// note sound on to the next carried length; a note held past its longest one is released there.
// These never happen with the program's own notes, which are carried at the lengths it plays them.

#include <cstddef>
#include <vector>

#include "winsound/note_table.h"

namespace battues {

class NoteMixer {
public:
    // `table` must outlive the mixer and be playable (see playableNoteTable).
    explicit NoteMixer(const NoteTable& table);

    // Starts `key` at the next frame mixed. A voice of the same key still held is released
    // first, as a synthesizer does with a note struck again.
    void noteOn(int key);
    // Releases the held voices of `key`.
    void noteOff(int key);
    // Releases every held voice (All Notes Off): their tails still sound.
    void allNotesOff();
    // Ends every voice at once, tails and all.
    void silence() { voices_.clear(); }

    // Writes the next `frames` frames, interleaved stereo, the same sound on both sides.
    void mix(float* interleaved, std::size_t frames);

    // Voices still sounding, held or in their tails.
    std::size_t sounding() const { return voices_.size(); }

    // Voices at once, at most; a note on beyond them ends the oldest voice.
    static constexpr std::size_t max_voices = 64;
    static constexpr std::size_t channels = 2;

private:
    struct Voice {
        const NoteSound* note = nullptr;
        const NoteRelease* release = nullptr;  // chosen by a note off (or at the held part's end)
        bool in_tail = false;
        std::size_t position = 0;              // in the held part, or in the tail
    };
    void release(Voice& voice) const;
    // Adds up to `frames` of `voice` from `out`; false once the voice has ended.
    bool mixVoice(Voice& voice, float* out, std::size_t frames) const;

    const NoteTable& table_;
    std::vector<Voice> voices_;  // oldest first
};

}  // namespace battues
