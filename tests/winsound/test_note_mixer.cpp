// The mixer of the carried notes: which samples sound, frame by frame, for each way a note can
// be started and ended.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "tests/winsound/note_fixture.h"
#include "winsound/note_mixer.h"

namespace battues {
namespace {

using testing::constant;
using testing::note;
using Frames = std::vector<int>;

// Note 60: held 1..6; released after 2 frames it sounds -1 -2, after 6 frames -10 -20 -30.
// Note 72: held 100 for 4 frames, released after 4: 50 50.
NoteTable mixerTable() {
    return testing::table(48000, {
        note(60, {1, 2, 3, 4, 5, 6}, {{2, {-1, -2}}, {6, {-10, -20, -30}}}),
        note(72, constant(4, 100), {{4, constant(2, 50)}}),
    });
}

// Mixes `frames` frames one at a time, running the actions due at each frame first; returns the
// left side in sample steps, after checking that the right side carries the same.
Frames play(NoteMixer& mixer, std::size_t frames, const std::multimap<std::size_t, std::function<void()>>& actions) {
    Frames left;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const auto [first, last] = actions.equal_range(frame);
        for (auto action = first; action != last; ++action) action->second();
        float out[NoteMixer::channels];
        mixer.mix(out, 1);
        EXPECT_EQ(out[0], out[1]) << "frame " << frame;
        left.push_back(static_cast<int>(std::lround(out[0] * 32768.0f)));
    }
    return left;
}

TEST(NoteMixer, NoteOffPlaysTheTailRenderedForHowLongTheNoteWasHeld) {
    const NoteTable notes = mixerTable();
    const struct {
        std::string what;
        std::size_t off_at;  // frames after the note on; 99: never
        Frames heard;
    } cases[] = {
        {"off at the short length", 2, {1, 2, -1, -2, 0, 0, 0, 0, 0, 0}},
        {"off at the long length", 6, {1, 2, 3, 4, 5, 6, -10, -20, -30, 0}},
        // Between two carried lengths the note sounds on to the next one.
        {"off at once", 0, {1, 2, -1, -2, 0, 0, 0, 0, 0, 0}},
        {"off between the lengths", 3, {1, 2, 3, 4, 5, 6, -10, -20, -30, 0}},
        // Never released: it is released at its longest length.
        {"no note off", 99, {1, 2, 3, 4, 5, 6, -10, -20, -30, 0}},
    };
    for (const auto& c : cases) {
        NoteMixer mixer(notes);
        const Frames heard = play(mixer, 10, {{0, [&] { mixer.noteOn(60); }}, {c.off_at, [&] { mixer.noteOff(60); }}});
        EXPECT_EQ(heard, c.heard) << c.what;
        EXPECT_EQ(mixer.sounding(), 0u) << c.what << ": the voice ended with its tail";
    }
}

TEST(NoteMixer, VoicesAddUp) {
    const NoteTable notes = mixerTable();
    NoteMixer mixer(notes);
    const Frames heard = play(mixer, 8,
                              {{0, [&] { mixer.noteOn(72); }},
                               {1, [&] { mixer.noteOn(60); }},
                               {3, [&] { mixer.noteOff(60); }},
                               {4, [&] { mixer.noteOff(72); }}});
    //       72:  100  100  100  100  50  50
    //       60:        1    2   -1   -2
    EXPECT_EQ(heard, (Frames{100, 101, 102, 99, 48, 50, 0, 0}));
}

TEST(NoteMixer, NoteStruckAgainReleasesTheOneStillHeld) {
    const NoteTable notes = mixerTable();
    NoteMixer mixer(notes);
    // The first 60 is released by the second note on, after 2 frames: its short tail.
    const Frames heard = play(mixer, 5, {{0, [&] { mixer.noteOn(60); }}, {2, [&] { mixer.noteOn(60); }}});
    EXPECT_EQ(heard, (Frames{1, 2, -1 + 1, -2 + 2, 3}));
    EXPECT_EQ(mixer.sounding(), 1u);
}

TEST(NoteMixer, AllNotesOffReleasesEveryHeldVoice) {
    const NoteTable notes = mixerTable();
    NoteMixer mixer(notes);
    const Frames heard = play(mixer, 7,
                              {{0, [&] { mixer.noteOn(60); }}, {0, [&] { mixer.noteOn(72); }}, {4, [&] { mixer.allNotesOff(); }}});
    // 60 held 4 frames sounds to its next carried length (6); 72 ends at 4 with its tail.
    EXPECT_EQ(heard, (Frames{101, 102, 103, 104, 55, 56, -10}));
}

TEST(NoteMixer, SilenceEndsHeldVoicesAndTailsAtOnce) {
    const NoteTable notes = mixerTable();
    NoteMixer mixer(notes);
    // 72 released at 4 is in its tail, 60 still held, when the mixer is silenced at frame 5.
    const Frames heard = play(mixer, 8,
                              {{0, [&] { mixer.noteOn(60); }}, {0, [&] { mixer.noteOn(72); }},
                               {4, [&] { mixer.noteOff(72); }}, {5, [&] { mixer.silence(); }}});
    EXPECT_EQ(heard, (Frames{101, 102, 103, 104, 55, 0, 0, 0}));
    EXPECT_EQ(mixer.sounding(), 0u);
}

TEST(NoteMixer, NoteNotCarriedIsSilent) {
    const NoteTable notes = mixerTable();
    NoteMixer mixer(notes);
    const Frames heard = play(mixer, 3, {{0, [&] { mixer.noteOn(61); }}});
    EXPECT_EQ(heard, (Frames{0, 0, 0}));
    EXPECT_EQ(mixer.sounding(), 0u);
}

TEST(NoteMixer, BeyondItsVoicesANoteOnEndsTheOldestVoice) {
    const NoteTable notes = testing::table(48000, {note(72, constant(4, 1), {{4, constant(1000, 1)}})});
    NoteMixer mixer(notes);
    for (std::size_t i = 0; i < NoteMixer::max_voices; ++i) {
        mixer.noteOn(72);
        float out[NoteMixer::channels];
        mixer.mix(out, 1);
    }
    EXPECT_EQ(mixer.sounding(), NoteMixer::max_voices);
    mixer.noteOn(72);
    EXPECT_EQ(mixer.sounding(), NoteMixer::max_voices);
    float out[NoteMixer::channels];
    mixer.mix(out, 1);
    // Each voice sounds 1 at every frame: as many voices as there may be, no more.
    EXPECT_EQ(std::lround(out[0] * 32768.0f), static_cast<long>(NoteMixer::max_voices));
}

TEST(NoteMixer, MixingInBlocksSoundsAsFrameByFrame) {
    const NoteTable notes = mixerTable();
    NoteMixer by_frame(notes), by_block(notes);
    by_frame.noteOn(60);
    by_frame.noteOn(72);
    const Frames expected = play(by_frame, 12, {{3, [&] { by_frame.noteOff(60); }}});
    by_block.noteOn(60);
    by_block.noteOn(72);
    std::vector<float> out(12 * NoteMixer::channels);
    by_block.mix(out.data(), 3);
    by_block.noteOff(60);
    by_block.mix(out.data() + 3 * NoteMixer::channels, 9);
    Frames heard;
    for (std::size_t i = 0; i < 12; ++i) heard.push_back(static_cast<int>(std::lround(out[i * NoteMixer::channels] * 32768.0f)));
    EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace battues
