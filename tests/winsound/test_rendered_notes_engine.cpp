// The carried notes' engine on its own: its ticks are milliseconds of rendered audio, and the
// tick it says is heard is the one whose sound is heard, on every stream it opens; and what it
// does with its streams.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "midi/tmidi.h"
#include "tests/winsound/fake_audio_device.h"
#include "tests/winsound/note_fixture.h"
#include "winsound/rendered_notes_engine.h"

namespace battues {
namespace {

using testing::FakeAudioDevice;
using testing::FakeEndpoint;
using testing::FakeMonotonicClock;

constexpr int frames_per_ms = 48;
constexpr int onset_delay_frames = 12;
const std::vector<std::string> fake_output = {"fake"};

// Note 60: the onset delay's silence, then 1 ms of sound, released after 2 ms.
NoteTable engineTable() {
    auto held = testing::constant(2 * frames_per_ms, 0);
    std::fill(held.begin() + onset_delay_frames, held.begin() + onset_delay_frames + frames_per_ms, std::int16_t{1000});
    return testing::table(48000, {testing::note(60, held, {{held.size(), {}}})}, onset_delay_frames);
}

ShortMessage noteOn(int key) {
    return readShortMessage(packShortMessage(midi_numbers::note_on_status, static_cast<std::uint32_t>(key), midi_numbers::velocity));
}

struct Engine {
    Engine() : engine(engineTable(), std::make_unique<FakeAudioDevice>(endpoint)) {
        EXPECT_EQ(engine.setUp(), "");
    }
    void play(int ms) {
        for (int i = 0; i < ms; ++i) endpoint.play1ms();
    }
    // The heard tick of the instant the first sound of `from` on is heard.
    std::optional<double> tickWhenSoundHeard(std::size_t from) {
        for (;;) {
            const std::size_t before = endpoint.heard.size();
            const auto tick = engine.heardTick();
            const double at_ms = clock.nowMs();
            play(1);
            for (std::size_t i = std::max(before, from); i < endpoint.heard.size(); ++i)
                if (endpoint.heard[i] != 0.0f)
                    // The frame heard (i - before) / 48 ms into that millisecond.
                    return tick.value() + (endpoint.heard_at[i] - at_ms);
            if (clock.nowMs() > 1'000'000 + 60'000) return std::nullopt;
        }
    }
    FakeMonotonicClock clock;
    FakeEndpoint endpoint{clock};
    RenderedNotesEngine engine;
};

TEST(RenderedNotesEngine, TheTickHeardIsTheTickWhoseSoundIsHeardOnEveryStream) {
    // Queues of any number of frames: a stream renders what its endpoint asks, which need not
    // be whole ms; the next stream must count on from exactly where it left off.
    for (const std::size_t queued : {480u, 500u, 1000u, 100u}) {
        Engine e;
        e.endpoint.queued_frames = queued;
        e.endpoint.device_ms = 7;
        for (int stream = 0; stream < 3; ++stream) {
            ASSERT_TRUE(e.engine.startOutput(fake_output));
            e.play(30);
            const SoundEngine::Tick due = e.engine.tick() + 20;
            e.engine.schedule(noteOn(60), due);
            const auto heard = e.tickWhenSoundHeard(e.endpoint.heard.size());
            ASSERT_TRUE(heard.has_value());
            EXPECT_NEAR(*heard, due, 1.0 / frames_per_ms) << "stream " << stream << ", " << queued << " frames queued";
            e.play(100);
            e.endpoint.stream->failed_ = true;
            EXPECT_TRUE(e.engine.outputFailed());
            e.engine.detachOutput();  // destroyed at once: a new stream next time
        }
        EXPECT_EQ(e.endpoint.opens, 3);
    }
}

TEST(RenderedNotesEngine, AsksTheDeviceWithoutOpeningAndKeepsAPausedStream) {
    Engine e;
    EXPECT_EQ(e.engine.findOutput(fake_output), "fake");
    EXPECT_EQ(e.engine.findOutput({"pulseaudio"}), "") << "only its own output";
    EXPECT_EQ(e.endpoint.opens, 0);
    EXPECT_FALSE(e.engine.outputRunning());

    ASSERT_TRUE(e.engine.startOutput(fake_output));
    EXPECT_EQ(e.engine.driverName(), "fake");
    e.play(20);
    EXPECT_TRUE(e.engine.heardTick().has_value());
    EXPECT_EQ(e.engine.idleOutput(), nullptr) << "paused, kept";
    EXPECT_FALSE(e.engine.outputRunning());
    EXPECT_FALSE(e.engine.heardTick().has_value()) << "a paused stream tells nothing";
    const SoundEngine::Tick paused_at = e.engine.tick();
    e.play(500);
    EXPECT_EQ(e.engine.tick(), paused_at) << "nothing rendered while paused";

    ASSERT_TRUE(e.engine.startOutput(fake_output));
    e.play(5);
    EXPECT_EQ(e.endpoint.opens, 1) << "the paused stream plays again";
    EXPECT_GT(e.engine.tick(), paused_at);

    auto detached = e.engine.detachOutput();
    EXPECT_NE(detached, nullptr);
    EXPECT_FALSE(e.engine.outputRunning());
    const std::size_t heard_before = e.endpoint.heard.size();
    e.engine.applyNow(noteOn(60));
    detached.reset();
    e.play(50);
    EXPECT_EQ(e.endpoint.heard.size(), heard_before) << "a detached stream is gone";
}

TEST(RenderedNotesEngine, APreparedStreamWaitsPausedAndIsTheOneThatStarts) {
    Engine e;
    e.engine.prepareOutput({"pulseaudio"});
    EXPECT_EQ(e.endpoint.opens, 0) << "only its own output";
    e.engine.prepareOutput(fake_output);
    EXPECT_EQ(e.endpoint.opens, 1);
    EXPECT_FALSE(e.engine.outputRunning());
    e.play(500);
    EXPECT_EQ(e.engine.tick(), 0) << "nothing rendered before the start";
    EXPECT_TRUE(e.endpoint.heard.empty() || *std::max_element(e.endpoint.heard.begin(), e.endpoint.heard.end()) == 0.0f);

    ASSERT_TRUE(e.engine.startOutput(fake_output));
    e.play(30);
    EXPECT_EQ(e.endpoint.opens, 1) << "the prepared stream plays";
    const SoundEngine::Tick due = e.engine.tick() + 20;
    e.engine.schedule(noteOn(60), due);
    const auto heard = e.tickWhenSoundHeard(e.endpoint.heard.size());
    ASSERT_TRUE(heard.has_value());
    EXPECT_NEAR(*heard, due, 1.0 / frames_per_ms);

    e.engine.prepareOutput(fake_output);
    EXPECT_TRUE(e.engine.outputRunning()) << "a running output is left alone";
    EXPECT_EQ(e.endpoint.opens, 1);
}

TEST(RenderedNotesEngine, WithoutItsNotesItSaysWhyAndOffersNoOutput) {
    static const CarriedNote broken_note{60, {0, 10, 100}, {}};
    const CarriedNotes broken{48000, 0, {}, std::span(&broken_note, 1), ""};
    FakeMonotonicClock clock;
    FakeEndpoint endpoint{clock};
    RenderedNotesEngine engine(broken, std::make_unique<FakeAudioDevice>(endpoint));
    const std::string problem = engine.setUp();
    EXPECT_NE(problem.find("note 60"), std::string::npos) << problem;
    EXPECT_EQ(engine.findOutput(fake_output), "");
    EXPECT_FALSE(engine.startOutput(fake_output));
}

}  // namespace
}  // namespace battues
