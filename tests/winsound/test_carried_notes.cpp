// The notes the Windows program carries, as rendered at build time: every note the program can
// send is there at each length it is sent, and each sounds as a note should from its frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "midi/tmidi.h"
#include "rhythm/metre_catalogue.h"
#include "rhythm/rhythm_player.h"
#include "tests/support/recording_port.h"
#include "tests/support/virtual_clock.h"
#include "winsound/note_table.h"

namespace battues {
namespace {

using testing::RecordingPort;
using testing::VirtualClock;

constexpr int frames_per_ms = 48;

const NoteTable& decoded() {
    static const NoteTable table = [] {
        std::string problem;
        auto notes = decodeNoteTable(carriedNotes(), problem);
        EXPECT_TRUE(notes.has_value()) << problem;
        return notes.value_or(NoteTable{});
    }();
    return table;
}

// Every (note, length in ms) the recorded messages hold: each note on with the next note off
// of its key.
std::set<std::pair<int, std::int64_t>> notesPlayed(const RecordingPort& port) {
    std::set<std::pair<int, std::int64_t>> played;
    const auto& messages = port.messages;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (!messages[i].isNoteOn()) continue;
        for (std::size_t j = i + 1; j < messages.size(); ++j)
            if (messages[j].isNoteOff() && messages[j].data1() == messages[i].data1()) {
                played.insert({messages[i].data1(), messages[j].at_ms - messages[i].at_ms});
                break;
            }
    }
    return played;
}

TEST(CarriedNotes, DecodeIntoNotesTheMixerCanPlay) {
    std::string problem;
    const auto notes = decodeNoteTable(carriedNotes(), problem);
    ASSERT_TRUE(notes.has_value()) << problem;
    EXPECT_EQ(notes->rate, 48000);
    EXPECT_TRUE(playableNoteTable(*notes, problem)) << problem;
}

TEST(CarriedNotes, HoldEveryNoteTheProgramSendsAtEachLengthItIsSent) {
    // The program itself plays: every metre of the catalogue, the three signals, and the
    // give-up signal under many clock readings, so that its draw reaches all its notes.
    VirtualClock clock;
    RecordingPort port;
    TMidi midi(port, clock, nullptr);
    bool arret = false;
    const std::int32_t question = 1;
    RhythmPlayer player(midi, clock, [](const std::string&) {}, [] {});
    for (int index = 1; index <= metre_count; ++index) {
        CurrentMetre metre;
        posepro(index, metre, clock);
        player.Audition(metre, arret, question);
    }
    midi.bravo();
    midi.erreur();
    for (int round = 0; round < 40; ++round) {
        clock.advance(37 * round + 1);
        midi.hasard();
    }
    const auto played = notesPlayed(port);
    std::set<int> keys;
    for (const auto& [key, ms] : played) keys.insert(key);
    // 84 72 60, bravo's 5, erreur's 5, hasard's 24 (72 to 95, 84 and 86 to 90 among them).
    EXPECT_EQ(keys.size(), 30u);

    for (const auto& [key, ms] : played) {
        const NoteSound* note = decoded().find(key);
        ASSERT_NE(note, nullptr) << "note " << key << " is not carried";
        const bool carried = std::any_of(note->releases.begin(), note->releases.end(), [&](const NoteRelease& release) {
            return release.held_frames == static_cast<std::size_t>(ms * frames_per_ms);
        });
        EXPECT_TRUE(carried) << "note " << key << " is not carried at " << ms << " ms";
    }
}

TEST(CarriedNotes, EachNoteSoundsFromItsOnsetUnclippedAndDiesOut) {
    const NoteTable& notes = decoded();
    ASSERT_FALSE(notes.notes.empty());
    const auto onset = static_cast<std::size_t>(notes.onset_delay_frames);
    for (const NoteSound& note : notes.notes) {
        const auto loudest = [](const std::vector<std::int16_t>& part) {
            int peak = 0;
            for (const auto s : part) peak = std::max(peak, std::abs(static_cast<int>(s)));
            return peak;
        };
        int peak = loudest(note.held);
        for (const auto& release : note.releases) peak = std::max(peak, loudest(release.tail));
        EXPECT_LT(peak, 32767) << "note " << note.key << " clips";
        EXPECT_GT(peak, 32768 / 100) << "note " << note.key << " is all but silent";

        // Nothing before the note on's sound, but the ringing of the filter it came through;
        // its sound within a few ms of the onset.
        const int audible = peak / 100;
        const auto first_audible = std::find_if(note.held.begin(), note.held.end(),
                                                [&](std::int16_t s) { return std::abs(static_cast<int>(s)) > audible; });
        const auto at = static_cast<std::size_t>(first_audible - note.held.begin());
        EXPECT_GE(at + 8, onset) << "note " << note.key << " sounds before its onset";
        EXPECT_LE(at, onset + 3 * frames_per_ms) << "note " << note.key << " starts late";

        for (const auto& release : note.releases) {
            ASSERT_FALSE(release.tail.empty()) << "note " << note.key;
            EXPECT_LT(std::abs(static_cast<int>(release.tail.back())), 33) << "note " << note.key << "'s tail is cut, not died out";
            // The tail goes on from the held sound at its note off, with no jump: no step
            // twice as large as the sound makes itself in the millisecond before.
            int steepest = 0;
            for (std::size_t i = release.held_frames - frames_per_ms + 1; i < release.held_frames; ++i)
                steepest = std::max(steepest, std::abs(note.held[i] - note.held[i - 1]));
            EXPECT_LE(std::abs(release.tail.front() - note.held[release.held_frames - 1]), 2 * steepest)
                << "note " << note.key << " after " << release.held_frames / frames_per_ms << " ms";
            // Released before the held part ends, the tail starts as the held sound goes on:
            // the release fades the note out over tens of ms, not within a quarter of one.
            if (release.held_frames < note.held.size()) {
                for (std::size_t i = 0; i < frames_per_ms / 4; ++i)
                    EXPECT_NEAR(release.tail[i], note.held[release.held_frames + i], peak / 50)
                        << "note " << note.key << " after " << release.held_frames / frames_per_ms << " ms, frame " << i;
            }
        }
    }
}

}  // namespace
}  // namespace battues
