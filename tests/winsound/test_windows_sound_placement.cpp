// The Windows sound path in virtual time: the port's policy (SequencedPort) over the carried
// notes' engine and a fake endpoint that plays like WASAPI's shared mode. Each click must be
// heard when the port says (its placement rounds to the tick, a whole ms), the clicks of a
// playback exactly as far apart as they were stamped, each with its rendered length; through a
// stall, a pause after silence and a stream lost and made anew.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "midi/tmidi.h"
#include "sound/sequenced_port.h"
#include "tests/support/virtual_clock.h"
#include "tests/winsound/fake_audio_device.h"
#include "tests/winsound/note_fixture.h"
#include "winsound/rendered_notes_engine.h"

namespace battues {
namespace {

using namespace std::chrono_literals;
using testing::FakeAudioDevice;
using testing::FakeEndpoint;
using testing::FakeMonotonicClock;

constexpr int click_ms = 40;
constexpr int frames_per_ms = 48;
// Each note's frames begin with this much silence, as the carried notes begin with the delay
// of the filter they were made through: the note is heard when its sound begins.
constexpr int onset_delay_frames = 10;
constexpr int tail_frames = 96;
constexpr double one_frame_ms = 1.0 / frames_per_ms;
// The port places a note on the nearest tick to its instant.
constexpr double placement_ms = 0.5 + one_frame_ms;

std::int16_t heldValue(int key) { return static_cast<std::int16_t>(key * 100); }
std::int16_t tailValue(int key) { return static_cast<std::int16_t>(key * 10); }

// The three clicks, each carried held for click_ms.
NoteTable clickTable() {
    std::vector<NoteSound> notes;
    for (const int key : {60, 72, 84}) {
        auto held = testing::constant(click_ms * frames_per_ms, heldValue(key));
        std::fill(held.begin(), held.begin() + onset_delay_frames, std::int16_t{0});
        notes.push_back(testing::note(key, held, {{held.size(), testing::constant(tail_frames, tailValue(key))}}));
    }
    return testing::table(48000, std::move(notes), onset_delay_frames);
}

// A note as heard: when its sound began, and how many frames it sounded held, then in its tail.
struct HeardNote {
    int key = 0;
    double at_ms = 0;
    std::size_t held_frames = 0;
    std::size_t tail_frames = 0;
};

struct Rig {
    explicit Rig(NoteTable notes = clickTable()) {
        auto device = std::make_unique<FakeAudioDevice>(endpoint);
        port = std::make_unique<SequencedPort>(std::make_unique<RenderedNotesEngine>(std::move(notes), std::move(device)),
                                               clock, diagnostics, SequencedPort::Watching::by_caller);
    }
    bool openPort() { return port->countOutputDevices() == 1 && port->open(handle) == midi_ok; }

    void advance(int ms) {
        for (int i = 0; i < ms; ++i) {
            endpoint.stalled = virtual_ms >= stall_from && virtual_ms < stall_until;
            endpoint.play1ms();
            if (++virtual_ms % SequencedPort::watch_interval.count() == 0) port->serviceOutput();
        }
    }
    MidiResult send(std::uint32_t message) { return port->send(handle, message, clock.now()); }

    // One click as TMidi plays it: ready, note on, click_ms, note off, then the rest of `spacing_ms`.
    void click(int key, int spacing_ms) {
        port->readyToSound();
        const auto stamp = clock.now();
        const MidiResult sent = send(packShortMessage(midi_numbers::note_on_status, static_cast<std::uint32_t>(key), midi_numbers::velocity));
        if (sent == midi_ok) meant.push_back({key, ms(port->lastSoundingTime())});
        else ++dropped;
        advance(click_ms - static_cast<int>((clock.now() - stamp) / 1ms));
        send(packShortMessage(midi_numbers::note_off_status, static_cast<std::uint32_t>(key), 0));
        advance(spacing_ms - static_cast<int>((clock.now() - stamp) / 1ms));
    }
    // A metre's worth: 84 72 60 60, then again, `count` clicks in all.
    void metre(int count, int spacing_ms) {
        constexpr int keys[] = {84, 72, 60, 60};
        for (int i = 0; i < count; ++i) click(keys[i % 4], spacing_ms);
    }

    static double ms(TimelinePoint at) { return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count(); }

    // Every note in what the endpoint has heard.
    std::vector<HeardNote> heardNotes() const {
        std::vector<HeardNote> notes;
        const auto& heard = endpoint.heard;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            if (heard[i] == 0.0f || (i > 0 && heard[i - 1] != 0.0f)) continue;
            const int value = static_cast<int>(std::lround(heard[i] * 32768.0f));
            HeardNote note{value / 100, endpoint.heard_at[i], 0, 0};
            std::size_t j = i;
            for (; j < heard.size() && std::lround(heard[j] * 32768.0f) == heldValue(note.key); ++j) ++note.held_frames;
            for (; j < heard.size() && std::lround(heard[j] * 32768.0f) == tailValue(note.key); ++j) ++note.tail_frames;
            notes.push_back(note);
        }
        return notes;
    }

    FakeMonotonicClock clock;
    FakeEndpoint endpoint{clock};
    std::ostringstream diagnostics;
    std::unique_ptr<SequencedPort> port;
    MidiHandle handle = 0;
    std::int64_t virtual_ms = 0;
    std::int64_t stall_from = -1, stall_until = -1;  // the endpoint stands still, in virtual ms
    std::vector<HeardNote> meant;  // every click accepted, with when the port said it is heard
    int dropped = 0;
};

// Each click accepted is heard when the port said, whole: held for its length, then its tail.
void expectHeardAsMeant(const Rig& rig, const std::string& what) {
    const auto heard = rig.heardNotes();
    ASSERT_EQ(heard.size(), rig.meant.size()) << what;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].key, rig.meant[i].key) << what << ", click " << i;
        EXPECT_NEAR(heard[i].at_ms, rig.meant[i].at_ms, placement_ms) << what << ", click " << i;
        EXPECT_EQ(heard[i].held_frames, static_cast<std::size_t>(click_ms * frames_per_ms - onset_delay_frames)) << what << ", click " << i;
        EXPECT_EQ(heard[i].tail_frames, static_cast<std::size_t>(tail_frames)) << what << ", click " << i;
    }
}

TEST(WindowsSoundPlacement, AMetreIsHeardWhereThePortSaysOnItsExactGridWhateverTheEndpointBuffers) {
    const struct {
        std::size_t queued_frames;
        int device_ms;
    } endpoints[] = {{480, 0}, {480, 15}, {500, 10}, {960, 5}};
    for (const auto& e : endpoints) {
        Rig rig;
        rig.endpoint.queued_frames = e.queued_frames;
        rig.endpoint.device_ms = e.device_ms;
        ASSERT_TRUE(rig.openPort());
        rig.metre(12, 449);
        rig.metre(9, 150);
        rig.advance(500);
        const std::string what = std::to_string(e.queued_frames) + " frames queued, " + std::to_string(e.device_ms) + " ms in the device";
        EXPECT_EQ(rig.dropped, 0) << what;
        expectHeardAsMeant(rig, what);
        // On the schedule's grid: heard exactly as far apart as the clicks were stamped.
        const auto heard = rig.heardNotes();
        for (std::size_t i = 1; i < 12 && i < heard.size(); ++i) EXPECT_NEAR(heard[i].at_ms - heard[i - 1].at_ms, 449.0, one_frame_ms) << what;
    }
}

TEST(WindowsSoundPlacement, AfterAStallTheMetreComesBackOnItsGrid) {
    // The endpoint stands still for 300 ms in the middle of a metre, which plays on.
    Rig rig;
    ASSERT_TRUE(rig.openPort());
    rig.metre(4, 250);
    rig.stall_from = rig.virtual_ms + 10;
    rig.stall_until = rig.stall_from + 300;
    const double stall_end = rig.ms(rig.clock.now()) + 310;
    rig.metre(12, 250);
    rig.advance(500);
    const auto heard = rig.heardNotes();
    const double grid_origin = rig.meant.front().at_ms;
    // What had been queued when the endpoint stalled is heard late, as it must be; what the
    // port placed after the stall is heard where it said, on the grid the metre kept.
    std::size_t after_stall = 0;
    for (const auto& meant : rig.meant) {
        if (meant.at_ms < stall_end + 100) continue;
        ++after_stall;
        const double on_grid = grid_origin + 250 * std::round((meant.at_ms - grid_origin) / 250);
        EXPECT_NEAR(meant.at_ms, on_grid, 1e-6) << "placed off the grid";
        const bool found = std::any_of(heard.begin(), heard.end(),
                                       [&](const HeardNote& note) { return std::abs(note.at_ms - meant.at_ms) <= placement_ms; });
        EXPECT_TRUE(found) << "the click placed at " << meant.at_ms - grid_origin << " ms was not heard there";
    }
    EXPECT_GE(after_stall, 8u);
    // Nothing is heard off the grid, but what the stall held back.
    for (const auto& note : heard) {
        if (note.at_ms < stall_end + 100) continue;
        const double on_grid = grid_origin + 250 * std::round((note.at_ms - grid_origin) / 250);
        EXPECT_NEAR(note.at_ms, on_grid, placement_ms) << "a click heard off the grid";
    }
}

TEST(WindowsSoundPlacement, AfterSilenceTheStreamIsPausedAndPlaysAgainOnTime) {
    Rig rig;
    ASSERT_TRUE(rig.openPort());
    rig.metre(4, 300);
    rig.advance(static_cast<int>(std::chrono::milliseconds(SequencedPort::idle_stop_delay).count()) + 100);
    ASSERT_NE(rig.endpoint.stream, nullptr) << "kept, not closed";
    EXPECT_FALSE(rig.endpoint.stream->playing());
    const std::size_t heard_while_paused = rig.endpoint.heard.size();
    rig.advance(1000);
    EXPECT_EQ(rig.endpoint.heard.size(), heard_while_paused) << "a paused stream plays nothing";
    rig.metre(4, 300);
    rig.advance(500);
    EXPECT_EQ(rig.endpoint.opens, 1);
    EXPECT_EQ(rig.dropped, 0);
    expectHeardAsMeant(rig, "before and after the pause");
}

TEST(WindowsSoundPlacement, AFailedStreamIsReplacedAndTheNewOneKeepsTime) {
    Rig rig;
    ASSERT_TRUE(rig.openPort());
    rig.metre(4, 300);
    rig.endpoint.stream->failed_ = true;
    rig.advance(static_cast<int>(SequencedPort::watch_interval.count()));
    EXPECT_EQ(rig.endpoint.stream, nullptr) << "torn down";
    rig.advance(2000);
    rig.metre(6, 300);
    rig.advance(500);
    EXPECT_EQ(rig.endpoint.opens, 2);
    EXPECT_EQ(rig.dropped, 0);
    expectHeardAsMeant(rig, "on the first stream and on the second");
}

// What the Windows program tells of a failed set-up holds nothing of the Linux program's advice.
void expectNoLinuxAdvice(const std::string& said) {
    for (const char* linux_word : {"apt ", "alsa", "pulseaudio", "PulseAudio", "PipeWire"})
        EXPECT_EQ(said.find(linux_word), std::string::npos) << linux_word << " in: " << said;
}

TEST(WindowsSoundPlacement, WithoutAnEndpointThereIsNoDeviceAndTheUserIsTold) {
    Rig rig;
    rig.endpoint.available = false;
    rig.endpoint.problem = "no audio endpoint: GetDefaultAudioEndpoint failed (HRESULT 0x80070490)";
    testing::VirtualClock clock;
    std::vector<std::string> shown;
    TMidi midi(*rig.port, clock, [&](const std::string& message) { shown.push_back(message); });
    EXPECT_EQ(midi.ouverture, midi_numbers::no_device_result);
    EXPECT_EQ(shown, std::vector<std::string>{"Aucun instrument MIDI n'a été trouvé"});
    const std::string said = rig.diagnostics.str();
    EXPECT_NE(said.find("(tried fake): is a playback device plugged in"), std::string::npos) << said;
    EXPECT_NE(said.find("Windows' sound settings"), std::string::npos) << said;
    EXPECT_NE(said.find(rig.endpoint.problem), std::string::npos) << said;
    expectNoLinuxAdvice(said);
    EXPECT_EQ(rig.endpoint.opens, 0);
}

TEST(WindowsSoundPlacement, NotesThatCannotBePlayedMeanNoDevice) {
    // A table at 44.1 kHz has no whole number of frames per tick.
    Rig rig(testing::table(44100, {testing::note(60, testing::constant(10, 1), {{10, {}}})}));
    EXPECT_EQ(rig.port->countOutputDevices(), 0);
    EXPECT_NE(rig.diagnostics.str().find("not a whole number of frames per ms"), std::string::npos) << rig.diagnostics.str();
    expectNoLinuxAdvice(rig.diagnostics.str());
}

}  // namespace
}  // namespace battues
