// The carried notes' sequencer: each message plays at the first frame of its tick, however the
// output asks for its frames.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "midi/short_message.h"
#include "midi/tmidi.h"
#include "tests/winsound/note_fixture.h"
#include "winsound/note_sequencer.h"

namespace battues {
namespace {

using testing::constant;
using testing::note;

constexpr int rate = 48000;
constexpr std::size_t frames_per_ms = 48;

ShortMessage message(std::uint32_t status, int key, int value = 0) {
    return readShortMessage(packShortMessage(status, static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(value)));
}
ShortMessage on(int key, std::uint32_t channel = 0) {
    return message(midi_numbers::note_on_status + channel, key, midi_numbers::velocity);
}
ShortMessage off(int key) { return message(midi_numbers::note_off_status, key); }
ShortMessage allNotesOff(std::uint32_t channel) {
    return message(midi_numbers::control_change_status + channel, midi_numbers::all_notes_off_controller);
}

// Note 60 sounds 100 while held; it is carried held 1 ms (tail of 1 ms at 10) and 2 ms (tail
// of 1 ms at 20).
NoteTable sequencerTable() {
    return testing::table(rate, {note(60, constant(2 * frames_per_ms, 100),
                                      {{frames_per_ms, constant(frames_per_ms, 10)},
                                       {2 * frames_per_ms, constant(frames_per_ms, 20)}})});
}

// Renders `frames` frames in blocks of `block`; the left side, in sample steps.
std::vector<int> render(NoteSequencer& sequencer, std::size_t frames, std::size_t block) {
    std::vector<int> left;
    std::vector<float> out(block * NoteMixer::channels);
    for (std::size_t done = 0; done < frames; done += block) {
        const std::size_t count = std::min(block, frames - done);
        sequencer.render(out.data(), count);
        for (std::size_t i = 0; i < count; ++i) left.push_back(static_cast<int>(std::lround(out[i * NoteMixer::channels] * 32768.0f)));
    }
    return left;
}

// Where the values change: (frame, new value), from frame 0's value on.
std::vector<std::pair<std::size_t, int>> changes(const std::vector<int>& left) {
    std::vector<std::pair<std::size_t, int>> found;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (i == 0 || left[i] != left[i - 1]) found.emplace_back(i, left[i]);
    return found;
}

TEST(NoteSequencer, NotesStartAndEndAtTheFirstFrameOfTheirTicksWhateverTheBlocks) {
    const NoteTable notes = sequencerTable();
    const std::vector<std::pair<std::size_t, int>> expected = {
        {0, 0}, {5 * frames_per_ms, 100}, {6 * frames_per_ms, 10}, {7 * frames_per_ms, 0}};
    for (const std::size_t block : {1u, 7u, 48u, 100u, 441u, 1000u}) {
        NoteSequencer sequencer(notes);
        sequencer.schedule(on(60), 5);
        sequencer.schedule(off(60), 6);
        EXPECT_EQ(changes(render(sequencer, 10 * frames_per_ms, block)), expected) << "blocks of " << block;
    }
}

TEST(NoteSequencer, AMessageForATickAlreadyRenderedPlaysAtTheNextFrame) {
    const NoteTable notes = sequencerTable();
    NoteSequencer sequencer(notes);
    render(sequencer, 300, 300);  // 6.25 ms
    EXPECT_EQ(sequencer.tick(), 6u);
    sequencer.schedule(on(60), 2);
    sequencer.schedule(off(60), 6);  // its first frame, 288, is behind as well
    const auto heard = changes(render(sequencer, 200, 50));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0], std::make_pair(std::size_t{0}, 100)) << "the note starts at the first frame rendered";
    // Released at once: it sounds on to its first carried length.
    EXPECT_EQ(heard[1], std::make_pair(frames_per_ms, 10));
}

TEST(NoteSequencer, MessagesDueAtOneFramePlayInTheOrderGiven) {
    // A note struck again at once, as hasard may: the note off of the first comes before the
    // note on of the second, at the same tick. Played the other way round, the note off would
    // release the second note at once and its tail would come a millisecond early.
    const NoteTable notes = sequencerTable();
    NoteSequencer sequencer(notes);
    sequencer.schedule(on(60), 1);
    sequencer.schedule(off(60), 3);
    sequencer.schedule(on(60), 3);
    sequencer.schedule(off(60), 5);
    const auto heard = changes(render(sequencer, 7 * frames_per_ms, 64));
    const std::vector<std::pair<std::size_t, int>> expected = {
        {0, 0}, {1 * frames_per_ms, 100}, {3 * frames_per_ms, 120}, {4 * frames_per_ms, 100},
        {5 * frames_per_ms, 20}, {6 * frames_per_ms, 0}};
    EXPECT_EQ(heard, expected);
}

TEST(NoteSequencer, RemovedMessagesNeverPlayAndLaterOnesDo) {
    const NoteTable notes = sequencerTable();
    NoteSequencer sequencer(notes);
    for (const auto& [m, at] : {std::pair{on(60), 1u}, {off(60), 2u}, {on(60), 6u}, {off(60), 7u}}) sequencer.schedule(m, at);
    auto heard = render(sequencer, 3 * frames_per_ms, 100);
    sequencer.removeScheduled();
    sequencer.schedule(on(60), 8);
    sequencer.schedule(off(60), 9);
    const auto after = render(sequencer, 8 * frames_per_ms, 100);
    heard.insert(heard.end(), after.begin(), after.end());
    EXPECT_EQ(changes(heard), (std::vector<std::pair<std::size_t, int>>{
                                  {0, 0}, {1 * frames_per_ms, 100}, {2 * frames_per_ms, 10}, {3 * frames_per_ms, 0},
                                  {8 * frames_per_ms, 100}, {9 * frames_per_ms, 10}, {10 * frames_per_ms, 0}}));
}

TEST(NoteSequencer, TickIsTheWholeMillisecondsRendered) {
    const NoteTable notes = sequencerTable();
    NoteSequencer sequencer(notes);
    const struct {
        std::size_t frames;
        NoteSequencer::Tick tick;
    } steps[] = {{0, 0}, {47, 0}, {1, 1}, {1000, 21}, {952, 41}};
    for (const auto& step : steps) {
        render(sequencer, step.frames, 64);
        EXPECT_EQ(sequencer.tick(), step.tick) << "after " << step.frames << " more frames";
    }
}

TEST(NoteSequencer, OnlyChannelOnesNotesAndAllNotesOffPlay) {
    const NoteTable notes = sequencerTable();
    const struct {
        std::string what;
        std::vector<ShortMessage> at_tick_1;
        int in_ms_1, in_ms_2;  // what sounds in the ms after tick 1, and in the next
    } cases[] = {
        {"a note on channel 2 is silent", {on(60, 1)}, 0, 0},
        // Released at once: the note ends with its 1 ms tail.
        {"All Notes Off releases the held note", {on(60), allNotesOff(0)}, 100, 10},
        {"All Notes Off of channel 2 leaves it held", {on(60), allNotesOff(1)}, 100, 100},
        {"a program change plays nothing", {message(0xC0, 5)}, 0, 0},
    };
    for (const auto& c : cases) {
        NoteSequencer sequencer(notes);
        for (const auto& m : c.at_tick_1) sequencer.schedule(m, 1);
        const auto left = render(sequencer, 4 * frames_per_ms, 48);
        EXPECT_EQ(left[frames_per_ms], c.in_ms_1) << c.what;
        EXPECT_EQ(left[2 * frames_per_ms], c.in_ms_2) << c.what;
    }
}

TEST(NoteSequencer, AppliedAtOnceAMessagePlaysAtTheNextFrame) {
    const NoteTable notes = sequencerTable();
    NoteSequencer sequencer(notes);
    render(sequencer, 10, 10);
    sequencer.applyNow(on(60));
    const auto heard = changes(render(sequencer, 5 * frames_per_ms, 48));
    EXPECT_EQ(heard.front(), std::make_pair(std::size_t{0}, 100));
    EXPECT_EQ(heard[1], std::make_pair(2 * frames_per_ms, 20)) << "never released: its longest length";
}

}  // namespace
}  // namespace battues
