#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "midi/tmidi.h"
#include "rhythm/rhythm_player.h"
#include "tests/support/virtual_clock.h"
#include "web/core/web_sound_port.h"

namespace battues::web {
namespace {

using testing::VirtualClock;

// An audio context whose clock runs with the virtual timeline once it plays.
class FakeAudio final : public WebAudio {
public:
    explicit FakeAudio(VirtualClock& clock) : clock_(clock) {}

    bool available() override { return has_web_audio; }
    void loadNote(const NoteSound& note, int) override { loaded_keys.push_back(note.key); }
    AudioReading read() override {
        if (!running && resumed && ++reads_since_resume >= reads_to_start) running = true;
        const double heard = running ? 3.0 + clock_.now() / 1000.0 : -1;
        return {running, heard, running ? heard + 0.010 : 0, !running && resumed && starts_when_resumed};
    }
    void resume() override { resumed = true; }
    void startHeld(int voice, int key, double at) override { starts.push_back({voice, key, -1, at}); }
    void release(int voice, int key, int release, double at) override {
        releases.push_back({voice, key, release, at});
    }

    struct Call {
        int voice;
        int key;
        int release;
        double at;
    };
    bool has_web_audio = true;
    bool running = true;
    bool resumed = false;
    int reads_to_start = 3;  // once resumed; a large number: it never starts
    bool starts_when_resumed = false;  // tells it is starting, its clock at 0, once resumed
    int reads_since_resume = 0;
    std::vector<int> loaded_keys;
    std::vector<Call> starts;
    std::vector<Call> releases;

private:
    VirtualClock& clock_;
};

class VirtualPresent final : public MonotonicClock {
public:
    explicit VirtualPresent(VirtualClock& clock) : clock_(clock) {}
    TimelinePoint now() const override { return TimelinePoint{} + std::chrono::milliseconds(clock_.now()); }

private:
    VirtualClock& clock_;
};

struct Fixture {
    VirtualClock clock;
    VirtualPresent present{clock};
    FakeAudio audio{clock};
    WebSoundPort port{audio, carriedNotes(), clock, present};
};

constexpr double rate = 48000;

TEST(WebSoundPort, HandsEveryCarriedNoteToThePageOnceAndCountsOneDevice) {
    Fixture f;
    EXPECT_EQ(f.port.countOutputDevices(), 1);
    EXPECT_EQ(f.port.countOutputDevices(), 1);
    EXPECT_EQ(f.audio.loaded_keys.size(), carriedNotes().notes.size());
}

TEST(WebSoundPort, WithoutWebAudioThereIsNoDeviceAndTMidiSaysSo) {
    Fixture f;
    f.audio.has_web_audio = false;
    std::string box;
    TMidi midi(f.port, f.clock, [&box](const std::string& text) { box = text; });
    EXPECT_EQ(midi.ouverture, midi_numbers::no_device_result);
    EXPECT_EQ(box, TMidi::no_device_message);
}

// Each note's held part starts at its place and ends where its length's release takes over:
// a 40 ms click and a 50 ms signal note of the same key get their own carried tails.
TEST(WebSoundPort, ANotesReleaseIsTheCarriedTailOfItsLength) {
    Fixture f;
    TMidi midi(f.port, f.clock, nullptr);
    midi.joue(rhythm::cycle_accent_note, rhythm::click_ms);
    midi.joue(rhythm::cycle_accent_note, midi_signals::bravo_note_ms);
    ASSERT_EQ(f.audio.starts.size(), 2u);
    ASSERT_EQ(f.audio.releases.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(f.audio.starts[i].key, rhythm::cycle_accent_note);
        EXPECT_EQ(f.audio.releases[i].voice, f.audio.starts[i].voice);
    }
    EXPECT_NEAR((f.audio.releases[0].at - f.audio.starts[0].at) * rate, 40 * 48, 1e-6);
    EXPECT_NEAR((f.audio.releases[1].at - f.audio.starts[1].at) * rate, 50 * 48, 1e-6);
    EXPECT_EQ(f.audio.releases[0].release, 0);  // 84 is carried at 40 ms, then 50 ms
    EXPECT_EQ(f.audio.releases[1].release, 1);
    // The second note follows the first by its length exactly.
    EXPECT_NEAR((f.audio.starts[1].at - f.audio.starts[0].at) * rate, 40 * 48, 1e-6);
}

TEST(WebSoundPort, ALockedContextIsResumedBeforeTheFirstStampAndItsNotePlays) {
    Fixture f;
    f.audio.running = false;
    TMidi midi(f.port, f.clock, nullptr);
    const std::int64_t before = f.clock.now();
    midi.joue(rhythm::plain_note, rhythm::click_ms);
    EXPECT_TRUE(f.audio.resumed);
    ASSERT_EQ(f.audio.starts.size(), 1u);
    EXPECT_LT(f.clock.now() - before - rhythm::click_ms, WebSoundPort::start_timeout_ms);
    // Heard as soon as the context, once it played, could start it: its samples begin the
    // render margin beyond what it renders (10 ms ahead of what is heard).
    const double stamp_ms = static_cast<double>(f.clock.now() - rhythm::click_ms);
    const double heard_ms =
        std::chrono::duration<double, std::milli>(midi.lastNoteHeardAt() - TimelinePoint{}).count();
    const double onset_ms = 1000.0 * carriedNotes().onset_delay_frames / carriedNotes().rate;
    EXPECT_NEAR(heard_ms - stamp_ms, 10 + NotePlacement::render_margin.count() + onset_ms, 1000.0 / rate);
}

// The context the pupil's press is starting takes the note at once, on its still clock: no
// wait pushes the note's stamp, and the next note keeps its distance on the context's clock.
TEST(WebSoundPort, AStartingContextTakesTheFirstNoteAtOnceOnItsStillClock) {
    Fixture f;
    f.audio.running = false;
    f.audio.starts_when_resumed = true;
    f.audio.reads_to_start = 1'000'000;
    TMidi midi(f.port, f.clock, nullptr);
    const std::int64_t before = f.clock.now();
    midi.joue(rhythm::cycle_accent_note, rhythm::click_ms);
    midi.joue(rhythm::plain_note, rhythm::click_ms);
    EXPECT_EQ(f.clock.now() - before, 2 * rhythm::click_ms);
    ASSERT_EQ(f.audio.starts.size(), 2u);
    const double onset = carriedNotes().onset_delay_frames / carriedNotes().rate;
    const double first_heard = std::ceil((NotePlacement::render_margin.count() / 1000.0 + onset) * rate) / rate;
    EXPECT_NEAR(f.audio.starts[0].at, first_heard - onset, 1e-9);
    EXPECT_NEAR((f.audio.starts[1].at - f.audio.starts[0].at) * rate, rhythm::click_ms * 48, 1e-6);
}

TEST(WebSoundPort, AContextThatDoesNotStartDropsTheNoteAfterABoundedWait) {
    Fixture f;
    f.audio.running = false;
    f.audio.reads_to_start = 1'000'000;
    TMidi midi(f.port, f.clock, nullptr);
    const std::int64_t before = f.clock.now();
    midi.joue(rhythm::plain_note, rhythm::click_ms);
    EXPECT_TRUE(f.audio.starts.empty());
    EXPECT_TRUE(f.audio.releases.empty());
    EXPECT_EQ(f.clock.now() - before, WebSoundPort::start_timeout_ms + rhythm::click_ms);
}

TEST(WebSoundPort, RefusesWhatItCannotPlay) {
    Fixture f;
    MidiHandle handle = 0;
    ASSERT_EQ(f.port.open(handle), midi_ok);
    const TimelinePoint now = f.present.now();
    EXPECT_EQ(f.port.send(0, packShortMessage(0x90, 60, 95), now), midi_error_invalid_handle);
    EXPECT_EQ(f.port.send(handle, packShortMessage(0x90, 1, 95), now), midi_error_dropped);  // not carried
    EXPECT_EQ(f.port.send(handle, packShortMessage(0x91, 60, 95), now), midi_error_dropped);  // channel 2
    EXPECT_EQ(f.port.send(handle, 0xF8, now), midi_error_unsupported_message);
    EXPECT_TRUE(f.audio.starts.empty());
    EXPECT_EQ(f.port.close(handle), midi_ok);
    EXPECT_EQ(f.port.send(handle, packShortMessage(0x90, 60, 95), now), midi_error_invalid_handle);
}

TEST(WebSoundPort, AllNotesOffReleasesWhatSounds) {
    Fixture f;
    MidiHandle handle = 0;
    ASSERT_EQ(f.port.open(handle), midi_ok);
    const TimelinePoint now = f.present.now();
    ASSERT_EQ(f.port.send(handle, packShortMessage(0x90, 60, 95), now), midi_ok);
    ASSERT_EQ(f.port.send(handle, packShortMessage(0x90, 72, 95), now), midi_ok);
    EXPECT_EQ(f.port.send(handle, packShortMessage(0xB0, 123, 0), now), midi_ok);
    EXPECT_EQ(f.audio.releases.size(), 2u);
    EXPECT_EQ(f.port.send(handle, packShortMessage(0x80, 60, 0), now), midi_ok);
    EXPECT_EQ(f.audio.releases.size(), 2u);
}

}  // namespace
}  // namespace battues::web
