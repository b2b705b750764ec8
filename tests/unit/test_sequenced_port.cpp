// The port's scheduling policy in virtual time, on a fake engine whose sequencer tick the test
// moves as a real output would: in bursts of one period, standing still while stalled.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "midi/sequenced_port.h"
#include "midi/tmidi.h"

namespace battues {
namespace {

using namespace std::chrono_literals;
using Tick = SoundEngine::Tick;

constexpr int period_ms = 11;
constexpr int click_ms = 40;
constexpr int most_ahead_ms = static_cast<int>(SequencedPort::latency.count()) + period_ms;
const auto note_on_84 = packShortMessage(midi_numbers::note_on_status, 84, midi_numbers::velocity);
const auto note_off_84 = packShortMessage(midi_numbers::note_off_status, 84, 0);
const auto all_notes_off = packShortMessage(midi_numbers::control_change_status, midi_numbers::all_notes_off_controller, 0);

class FakeClock final : public MonotonicClock {
public:
    TimelinePoint now() const override { return now_; }
    TimelinePoint now_ = TimelinePoint{} + 1000s;
};

struct ScheduledMessage {
    MessageKind kind;
    Tick at;
    Tick sent_when_tick_was;
    int key = 0;
    TimelinePoint sent_at{};
};

struct PlayedNote {
    Tick at;
    int key;
    TimelinePoint rendered;  // when the synth took it
};

class FakeEngine final : public SoundEngine {
public:
    std::string setUp() override { return {}; }
    std::string describeFailure(const std::string& what) const override { return what; }
    std::vector<std::string> driverOrder() const override { return {"pulseaudio", "pipewire", "alsa"}; }
    std::string findOutput(const std::vector<std::string>& drivers) override {
        ++finds;
        return can_start ? drivers.front() : std::string();
    }
    bool startOutput(const std::vector<std::string>& drivers) override {
        start_attempts.push_back(drivers);
        if (!can_start) return false;
        running = true;
        failed = false;
        return true;
    }
    std::string driverName() const override { return running ? "pulseaudio" : ""; }
    bool outputRunning() const override { return running; }
    bool outputFailed() const override { return failed; }
    std::unique_ptr<DetachedOutput> detachOutput() override {
        if (!running) return nullptr;
        running = false;
        ++detached;
        return std::make_unique<DetachedOutput>();
    }
    int periodMs() const override { return period_ms; }
    int startupRenderMs() const override { return period_ms; }
    Tick tick() const override { return now_tick; }
    void schedule(const ShortMessage& message, Tick at) override {
        queue.push_back({message.kind, at, now_tick, message.data1});
    }
    void applyNow(const ShortMessage& message) override { applied.push_back(message.kind); }
    void removeScheduled() override {
        ++removals;
        queue.clear();
    }

    // Renders `ms` of audio: the queued messages whose tick has come reach the synth.
    void render(Tick ms, TimelinePoint wall) {
        now_tick += ms;
        std::vector<ScheduledMessage> left;
        for (const auto& m : queue) {
            if (static_cast<std::int32_t>(now_tick - m.at) >= 0) {
                if (m.kind == MessageKind::note_on) {
                    played.push_back(m.at);
                    played_notes.push_back({m.at, m.key, wall});
                }
            } else {
                left.push_back(m);
            }
        }
        queue = left;
    }

    bool can_start = true;
    int finds = 0;
    bool running = false;
    bool failed = false;
    int detached = 0;
    int removals = 0;
    Tick now_tick = 5000;
    std::vector<std::vector<std::string>> start_attempts;
    std::vector<MessageKind> applied;
    std::vector<ScheduledMessage> queue;
    std::vector<ScheduledMessage> all_scheduled;
    std::vector<Tick> played;
    std::vector<PlayedNote> played_notes;
};

// A port on the fake engine, with an output that renders one period at a time as the virtual
// clock runs, unless it is stalled; the watcher is called every watch_interval.
struct Rig {
    Rig() {
        auto owned = std::make_unique<RecordingEngine>(*this);
        engine = &owned->fake;
        port = std::make_unique<SequencedPort>(std::move(owned), clock, diagnostics,
                                               SequencedPort::Watching::by_caller);
        EXPECT_EQ(port->countOutputDevices(), 1);
        EXPECT_EQ(port->open(handle), midi_ok);
    }

    // Forwards to the fake and checks every stamp as it is made.
    struct RecordingEngine final : SoundEngine {
        explicit RecordingEngine(Rig& rig) : rig(rig) {}
        std::string setUp() override { return fake.setUp(); }
        std::string describeFailure(const std::string& what) const override { return fake.describeFailure(what); }
        std::vector<std::string> driverOrder() const override { return fake.driverOrder(); }
        std::string findOutput(const std::vector<std::string>& drivers) override { return fake.findOutput(drivers); }
        bool startOutput(const std::vector<std::string>& drivers) override {
            const bool started = fake.startOutput(drivers);
            if (started) rig.since_burst_ms = period_ms;  // the first period renders at once
            return started;
        }
        std::string driverName() const override { return fake.driverName(); }
        bool outputRunning() const override { return fake.outputRunning(); }
        bool outputFailed() const override { return fake.outputFailed(); }
        std::unique_ptr<DetachedOutput> detachOutput() override { return fake.detachOutput(); }
        int periodMs() const override { return fake.periodMs(); }
        int startupRenderMs() const override { return fake.startupRenderMs(); }
        Tick tick() const override { return fake.tick(); }
        void schedule(const ShortMessage& message, Tick at) override {
            const auto ahead = static_cast<std::int32_t>(at - fake.tick());
            if (ahead < 0 || ahead > rig.allowed_ahead_ms) ++rig.bad_stamps;
            fake.schedule(message, at);
            fake.all_scheduled.push_back({message.kind, at, fake.tick(), message.data1, rig.clock.now()});
        }
        void applyNow(const ShortMessage& message) override { fake.applyNow(message); }
        void removeScheduled() override { fake.removeScheduled(); }
        Rig& rig;
        FakeEngine fake;
    };

    void advance(int ms) {
        for (int i = 0; i < ms; ++i) {
            clock.now_ += 1ms;
            ++virtual_ms;
            if (engine->running && !stalled()) {
                if (++since_burst_ms >= period_ms) {
                    engine->render(period_ms, clock.now());
                    since_burst_ms = 0;
                }
            }
            if (virtual_ms % SequencedPort::watch_interval.count() == 0) port->serviceOutput();
        }
    }
    bool stalled() const { return virtual_ms >= stall_from && virtual_ms < stall_until; }
    void stall(int from_now_ms, int length_ms) {
        stall_from = virtual_ms + from_now_ms;
        stall_until = stall_from + length_ms;
    }

    MidiResult send(std::uint32_t message) { return port->send(handle, message, clock.now()); }

    // One click of a metre, as TMidi plays it: note on, 40 ms, note off, then the rest. Each
    // click has a key of its own, so that the test can tell when each was meant to sound.
    void click(int spacing_ms) {
        const int key = first_click_key + static_cast<int>(stamps.size());
        stamps.push_back(clock.now());
        results.push_back(send(packShortMessage(midi_numbers::note_on_status, key, midi_numbers::velocity)));
        advance(click_ms);
        send(packShortMessage(midi_numbers::note_off_status, key, 0));
        advance(spacing_ms - click_ms);
    }
    // The clicks that reached the synth more than a period after they were meant to sound
    // (their stamp plus the latency) minus the most the output renders ahead of its server.
    int lateClicks() const {
        int late = 0;
        for (const auto& note : engine->played_notes) {
            if (note.key < first_click_key) continue;
            const auto meant = stamps.at(static_cast<std::size_t>(note.key - first_click_key)) + SequencedPort::latency;
            if (note.rendered > meant + std::chrono::milliseconds(period_ms)) ++late;
        }
        return late;
    }
    static constexpr int first_click_key = 20;
    void clicks(int count, int spacing_ms) {
        for (int i = 0; i < count; ++i) click(spacing_ms);
    }

    // Ticks of every note on stamp made, in order (a re-anchored note is stamped again).
    std::vector<Tick> noteOnTicks() const {
        std::vector<Tick> ticks;
        for (const auto& m : engine->all_scheduled)
            if (m.kind == MessageKind::note_on) ticks.push_back(m.at);
        return ticks;
    }
    static std::vector<int> spacings(const std::vector<Tick>& ticks) {
        std::vector<int> gaps;
        for (std::size_t i = 1; i < ticks.size(); ++i) gaps.push_back(static_cast<int>(ticks[i] - ticks[i - 1]));
        return gaps;
    }

    FakeClock clock;
    std::ostringstream diagnostics;
    FakeEngine* engine = nullptr;
    std::unique_ptr<SequencedPort> port;
    MidiHandle handle = 0;
    std::int64_t virtual_ms = 0;
    int since_burst_ms = 0;
    std::int64_t stall_from = -1;
    std::int64_t stall_until = -1;
    int bad_stamps = 0;
    int allowed_ahead_ms = most_ahead_ms;
    std::vector<MidiResult> results;
    std::vector<TimelinePoint> stamps;
};

TEST(SequencedPort, NothingStartsTheOutputUntilANoteMustSound) {
    Rig rig;
    EXPECT_EQ(rig.engine->finds, 1);  // asked once whether an output can be had
    EXPECT_TRUE(rig.engine->start_attempts.empty());
    for (int channel = 0; channel < midi_numbers::channel_count; ++channel)
        EXPECT_EQ(rig.send(all_notes_off + static_cast<std::uint32_t>(channel)), midi_ok);
    EXPECT_EQ(rig.send(note_off_84), midi_ok);
    EXPECT_FALSE(rig.engine->running);
    EXPECT_EQ(rig.engine->applied.size(), 17u);  // taken by the synth without audio
    EXPECT_TRUE(rig.engine->all_scheduled.empty());

    EXPECT_EQ(rig.send(note_on_84), midi_ok);
    EXPECT_TRUE(rig.engine->running);
    EXPECT_EQ(rig.engine->start_attempts.size(), 1u);
}

TEST(SequencedPort, ClicksKeepTheirSpacingAndStopAfterIdleDelay) {
    Rig rig;
    rig.clicks(8, 449);
    EXPECT_EQ(rig.spacings(rig.engine->played), std::vector<int>(7, 449));
    EXPECT_EQ(rig.bad_stamps, 0);

    rig.advance(static_cast<int>(std::chrono::milliseconds(SequencedPort::idle_stop_delay).count()) - 500);
    EXPECT_TRUE(rig.port->outputRunning());
    rig.advance(500);
    EXPECT_FALSE(rig.port->outputRunning());
}

TEST(SequencedPort, SlowStartIsCaughtUpAndLaterClicksAreOnTheGrid) {
    Rig rig;
    // The sound server holds the first write for two seconds (PulseAudio resuming a null sink
    // at another rate): the first period renders, then the tick stands still.
    rig.stall(1, 2000);
    rig.clicks(12, 300);
    EXPECT_EQ(rig.bad_stamps, 0);
    // Notes due during the stall are never played late: each note that reached the synth did
    // so at its tick, and the ones after the stall are 300 ms apart on the output's new line.
    const auto played = rig.engine->played;
    ASSERT_GE(played.size(), 4u);
    const std::vector<Tick> last_four(played.end() - 4, played.end());
    EXPECT_EQ(rig.spacings(last_four), std::vector<int>(3, 300));
    EXPECT_LT(played.size(), 12u);  // the clicks of the stall were dropped
    EXPECT_EQ(rig.lateClicks(), 0);
}

TEST(SequencedPort, AnOutputSlowToStartPlaysThePlaybackLateAsAWhole) {
    Rig rig;
    // The server takes its first audio 60 ms after the stream opened (a new stream being
    // linked): the first click is not lost, and the metre keeps its spacing.
    rig.stall(1, 60);
    rig.allowed_ahead_ms = most_ahead_ms + static_cast<int>(SequencedPort::max_start_delay.count());
    rig.clicks(4, 300);
    EXPECT_EQ(rig.bad_stamps, 0);
    ASSERT_EQ(rig.engine->played.size(), 4u);
    EXPECT_EQ(rig.spacings(rig.engine->played), std::vector<int>(3, 300));
    // The sender is told when its clicks are really heard.
    const auto last_note_off = rig.stamps.back() + std::chrono::milliseconds(click_ms);
    const auto heard_late = rig.port->lastSoundingTime() - last_note_off - SequencedPort::latency;
    EXPECT_GT(heard_late, 0ms);
    EXPECT_LE(heard_late, SequencedPort::max_start_delay);
}

TEST(SequencedPort, AStallOf300MsShiftsOnlyTheNotesDueDuringIt) {
    Rig rig;
    rig.clicks(4, 250);
    rig.stall(10, 300);
    rig.clicks(8, 250);
    EXPECT_EQ(rig.bad_stamps, 0);
    const auto played = rig.engine->played;
    ASSERT_GE(played.size(), 9u);
    // Before the stall: on the first grid; after it: on a second one, never bunched.
    const std::vector<Tick> first(played.begin(), played.begin() + 4);
    EXPECT_EQ(rig.spacings(first), std::vector<int>(3, 250));
    const std::vector<Tick> after(played.end() - 6, played.end());
    EXPECT_EQ(rig.spacings(after), std::vector<int>(5, 250));
    // Without a re-anchor every later note would reach the synth 300 ms behind its time.
    EXPECT_EQ(rig.lateClicks(), 0);
}

TEST(SequencedPort, ADeadOutputIsTornDownWithWhatItHadQueued) {
    Rig rig;
    rig.clicks(2, 300);
    // The server is killed with a note queued: the tick stops for good.
    rig.send(note_on_84);
    rig.stall(0, 1'000'000);
    rig.advance(static_cast<int>(SequencedPort::dead_output_after.count()) + 20);
    EXPECT_FALSE(rig.port->outputRunning());
    EXPECT_EQ(rig.engine->detached, 1);
    EXPECT_GE(rig.engine->removals, 1);
    EXPECT_TRUE(rig.engine->queue.empty());

    // A server is back: the next note starts a working output, and it alone is queued.
    rig.stall_until = rig.virtual_ms;
    rig.engine->all_scheduled.clear();
    const auto new_note = packShortMessage(midi_numbers::note_on_status, 60, midi_numbers::velocity);
    EXPECT_EQ(rig.send(new_note), midi_ok);
    EXPECT_TRUE(rig.port->outputRunning());
    rig.advance(static_cast<int>(SequencedPort::latency.count()) + 3 * period_ms);
    ASSERT_EQ(rig.engine->played_notes.size(), 3u);  // the first two clicks, then the new note
    EXPECT_EQ(rig.engine->played_notes.back().key, 60);
    for (const auto& m : rig.engine->all_scheduled) EXPECT_EQ(m.key, 60);
    EXPECT_EQ(rig.bad_stamps, 0);
}

TEST(SequencedPort, ADriverThatReportsFailureIsTornDownAtOnce) {
    Rig rig;
    rig.click(300);
    rig.send(note_on_84);
    rig.engine->failed = true;
    rig.advance(static_cast<int>(SequencedPort::watch_interval.count()));
    EXPECT_FALSE(rig.port->outputRunning());
    EXPECT_TRUE(rig.engine->queue.empty());
    EXPECT_GE(rig.engine->removals, 1);
}

TEST(SequencedPort, WithoutAnyOutputTheNotesAreDroppedAndRetriedSparingly) {
    Rig rig;
    rig.click(300);
    rig.engine->failed = true;
    rig.engine->can_start = false;
    rig.advance(10);
    const auto attempts_before = rig.engine->start_attempts.size();
    rig.clicks(3, 300);  // within the restart interval of the first failed attempt
    EXPECT_EQ(rig.engine->start_attempts.size(), attempts_before + 1);
    EXPECT_EQ(std::count(rig.results.end() - 3, rig.results.end(), midi_error_dropped), 3);
    // Once a sound server has served, the card is not asked directly.
    for (const auto& drivers : rig.engine->start_attempts)
        EXPECT_EQ(std::find(drivers.begin(), drivers.end(), "alsa"), drivers.end());
    rig.advance(static_cast<int>(SequencedPort::restart_interval.count()));
    rig.engine->can_start = true;
    EXPECT_EQ(rig.send(note_on_84), midi_ok);
    EXPECT_TRUE(rig.port->outputRunning());
}

TEST(SequencedPort, EveryPlaybackStartTakesTheMappingAfresh) {
    Rig rig;
    rig.clicks(3, 400);
    // The output ran on alone and its tick slipped by less than a period against the clock,
    // as audio and system clocks drift: the next playback starts on the present.
    rig.advance(2000);
    rig.engine->now_tick -= period_ms / 2;
    rig.engine->all_scheduled.clear();
    rig.click(400);
    // The note waits for the output's next period, and is stamped from there: the line of
    // the mapping passes through the tick of that period at the instant it was seen.
    ASSERT_EQ(rig.noteOnTicks().size(), 1u);
    const auto& stamped = rig.engine->all_scheduled[0];
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(stamped.sent_at - rig.stamps.back());
    EXPECT_LE(waited.count(), period_ms + SequencedPort::watch_interval.count());
    EXPECT_EQ(stamped.at, stamped.sent_when_tick_was + SequencedPort::latency.count() - waited.count());
}

}  // namespace
}  // namespace battues
