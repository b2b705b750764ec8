#include <gtest/gtest.h>

#include "midi/tmidi.h"
#include "tests/support/recording_port.h"
#include "tests/support/virtual_clock.h"

namespace battues {
namespace {

using testing::RecordedMessage;
using testing::RecordingPort;
using testing::VirtualClock;

struct Fixture {
    explicit Fixture(int devices = 1, MidiResult open_result = midi_ok) : port(devices, open_result) {}
    VirtualClock clock;
    RecordingPort port;
    int boxes = 0;
    std::string box_text;
    TMidi make() {
        return TMidi(port, clock, [this](const std::string& text) {
            ++boxes;
            box_text = text;
        });
    }
};

std::vector<std::uint32_t> allNotesOff() {
    std::vector<std::uint32_t> expected;
    for (std::uint32_t c = 1; c <= 16; ++c) expected.push_back(31663 + c);
    return expected;
}

std::vector<std::uint32_t> messagesOf(const RecordingPort& port) {
    std::vector<std::uint32_t> values;
    for (const auto& m : port.messages) values.push_back(m.message);
    return values;
}

TEST(TMidi, CreateOpensAndSilencesSixteenChannelsInOrder) {
    Fixture f;
    TMidi midi = f.make();
    EXPECT_EQ(midi.ouverture, 0);
    EXPECT_NE(midi.sortie, 0u);
    EXPECT_EQ(f.port.opens, 1);
    EXPECT_EQ(messagesOf(f.port), allNotesOff());
    EXPECT_EQ(f.port.messages.front().message, 0x7BB0u);
    EXPECT_EQ(f.port.messages.back().message, 0x7BBFu);
    EXPECT_EQ(f.boxes, 0);
}

TEST(TMidi, JoueSendsNoteOnWaitsThenTrueNoteOff) {
    Fixture f;
    TMidi midi = f.make();
    f.port.clear();
    const auto start = f.clock.now();
    midi.joue(84, 40);
    ASSERT_EQ(f.port.messages.size(), 2u);
    const RecordedMessage on = f.port.messages[0];
    const RecordedMessage off = f.port.messages[1];
    EXPECT_EQ(on.message, 6226064u + 256u * 84u);
    EXPECT_EQ((std::vector<int>{on.status(), on.data1(), on.data2()}), (std::vector<int>{0x90, 84, 95}));
    EXPECT_EQ((std::vector<int>{off.status(), off.data1(), off.data2()}), (std::vector<int>{0x80, 84, 0}));
    EXPECT_EQ(on.at_ms, start);
    EXPECT_EQ(off.at_ms, start + 40);
    EXPECT_EQ(f.clock.now(), start + 40);
}

TEST(TMidi, JoueStampsItsNoteOnlyOnceThePortIsReadyToSoundIt) {
    // An output that takes 30 ms to start: the note is stamped after that wait, so the wait
    // delays the note and the ones after it alike, and their spacing stays the metre's.
    Fixture f;
    TMidi midi = f.make();
    f.port.clear();
    f.port.on_ready = [&f] { f.clock.advance(f.port.readies == 1 ? 30 : 0); };
    const auto start = f.clock.now();
    midi.joue(84, 40);
    f.clock.sleep(260);
    midi.joue(72, 40);
    EXPECT_EQ(f.port.readies, 2);
    EXPECT_EQ(f.port.noteOnTimes(), (std::vector<std::int64_t>{start + 30, start + 330}));
}

TEST(TMidi, JoueKeepsTheLowEightBitsOfTheNote) {
    Fixture f;
    TMidi midi = f.make();
    f.port.clear();
    midi.joue(256 + 60, 10);
    EXPECT_EQ(f.port.messages[0].data1(), 60);
    EXPECT_EQ(f.port.messages[0].status(), 0x90);
}

struct SignalCase {
    const char* name;
    void (TMidi::*play)();
    std::vector<int> notes;
    int note_ms;
};

TEST(TMidi, SignalsPlayTheirNotesBackToBack) {
    const std::vector<SignalCase> cases = {
        {"bravo", &TMidi::bravo, {86, 87, 88, 89, 90}, 50},
        {"erreur", &TMidi::erreur, {34, 33, 32, 31, 30}, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        TMidi midi = f.make();
        f.port.clear();
        const auto start = f.clock.now();
        (midi.*c.play)();
        ASSERT_EQ(f.port.messages.size(), 2 * c.notes.size());
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            const auto& on = f.port.messages[2 * i];
            const auto& off = f.port.messages[2 * i + 1];
            EXPECT_TRUE(on.isNoteOn());
            EXPECT_TRUE(off.isNoteOff());
            EXPECT_EQ(on.data1(), c.notes[i]);
            EXPECT_EQ(off.data1(), c.notes[i]);
            EXPECT_EQ(on.at_ms, start + static_cast<std::int64_t>(i) * c.note_ms);
            EXPECT_EQ(off.at_ms, on.at_ms + c.note_ms);
        }
    }
}

TEST(TMidi, HasardPlaysTenDrawnNotesFrom72To95) {
    Fixture f;
    TMidi midi = f.make();
    f.port.clear();
    const auto start = f.clock.now();
    midi.hasard();
    const auto notes = f.port.noteOns();
    ASSERT_EQ(notes.size(), 10u);
    const auto times = f.port.noteOnTimes();
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_GE(notes[i], 72);
        EXPECT_LE(notes[i], 95);
        EXPECT_EQ(times[i], start + 50 * static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(f.clock.utcReadingCount(), 10);  // one reseed per note, just before it
}

TEST(TMidi, HasardDrawsEachNoteFromTheClockJustBeforeIt) {
    Fixture f;
    TMidi midi = f.make();
    f.port.clear();
    // Each note must come from the reading taken just before it.
    std::vector<std::int64_t> readings;
    std::vector<int> expected;
    for (std::int64_t seed : {0LL, 1LL, 36000000LL, 86399999LL, 12345678LL, 50000000LL, 2LL, 3LL,
                              4LL, 5LL}) {
        readings.push_back(seed);
        std::uint32_t s = static_cast<std::uint32_t>(seed) * 134775813u + 1u;
        expected.push_back(static_cast<int>((static_cast<std::uint64_t>(s) * 24u) >> 32) + 72);
    }
    f.clock.scriptUtcReadings(readings);
    midi.hasard();
    EXPECT_EQ(f.port.noteOns(), expected);
}

TEST(TMidi, JouesuitePlaysCompletePairsOnly) {
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {"", {}}, {"6", {}}, {"607", {60}}, {"607284", {60, 72, 84}}};
    for (const auto& [text, notes] : cases) {
        SCOPED_TRACE(text);
        Fixture f;
        TMidi midi = f.make();
        f.port.clear();
        const auto start = f.clock.now();
        midi.jouesuite(text, 30);
        EXPECT_EQ(f.port.noteOns(), notes);
        EXPECT_EQ(f.clock.now() - start, 30 * static_cast<std::int64_t>(notes.size()));
    }
}

TEST(TMidi, FermeSilencesSixteenChannelsThenCloses) {
    Fixture f;
    TMidi midi = f.make();
    midi.joue(60, 10);
    f.port.clear();
    EXPECT_EQ(midi.ferme(), midi_ok);
    EXPECT_EQ(messagesOf(f.port), allNotesOff());
    EXPECT_EQ(f.port.closes, 1);
}

TEST(TMidi, WithoutDeviceShowsTheBoxOnceSendsNothingAndKeepsTiming) {
    Fixture f(0);
    TMidi midi = f.make();
    EXPECT_EQ(f.boxes, 1);
    EXPECT_EQ(f.box_text, "Aucun instrument MIDI n'a été trouvé");
    EXPECT_EQ(midi.ouverture, -1);
    EXPECT_EQ(midi.sortie, 0u);
    EXPECT_EQ(f.port.opens, 0);
    const auto start = f.clock.now();
    midi.joue(84, 40);
    midi.bravo();
    midi.erreur();
    midi.hasard();
    EXPECT_EQ(f.clock.now() - start, 40 + 250 + 500 + 500);
    midi.ferme();
    EXPECT_TRUE(f.port.messages.empty());
    EXPECT_EQ(f.boxes, 1);
}

TEST(TMidi, FailedOpenStillSendsTheSixteenMessagesAndGoesOnSilently) {
    Fixture f(1, midi_error_already_open);
    TMidi midi = f.make();
    EXPECT_EQ(midi.ouverture, 4);
    EXPECT_EQ(f.boxes, 0);
    EXPECT_EQ(f.port.rejected_sends, 16);  // sent, and rejected by the empty handle
    const auto start = f.clock.now();
    midi.bravo();
    EXPECT_EQ(f.clock.now() - start, 250);
    EXPECT_TRUE(f.port.messages.empty());
}

}  // namespace
}  // namespace battues
