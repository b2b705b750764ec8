// The port's scheduling policy in virtual time, on a fake engine that plays like a sound
// server's stream: what is heard advances with the clock, rendering runs a fixed way ahead of
// it, and both stand still while the server is stalled.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "sound/sequenced_port.h"
#include "midi/tmidi.h"

namespace battues {
namespace {

using namespace std::chrono_literals;
using Tick = SoundEngine::Tick;

constexpr int click_ms = 40;
const auto note_on_84 = packShortMessage(midi_numbers::note_on_status, 84, midi_numbers::velocity);
const auto note_off_84 = packShortMessage(midi_numbers::note_off_status, 84, 0);
const auto all_notes_off = packShortMessage(midi_numbers::control_change_status, midi_numbers::all_notes_off_controller, 0);

class FakeClock final : public MonotonicClock {
public:
    TimelinePoint now() const override { return now_; }
    TimelinePoint now_ = TimelinePoint{} + 1000s;
};

struct HeardNote {
    int key;
    TimelinePoint at;
};

class FakeEngine final : public SoundEngine {
public:
    explicit FakeEngine(FakeClock& clock) : clock_(clock) {}

    std::string setUp() override { return {}; }
    std::string describeFailure(const std::string& what) const override { return what; }
    std::vector<std::string> driverOrder() const override { return {"pulseaudio", "pipewire", "alsa"}; }
    std::string directCardDriver() const override { return "alsa"; }
    std::string noOutputAdvice() const override { return advice; }
    std::string findOutput(const std::vector<std::string>& drivers) override {
        ++finds;
        return can_start ? drivers.front() : std::string();
    }
    bool startOutput(const std::vector<std::string>& drivers) override {
        start_attempts.push_back(drivers);
        if (!can_start) return false;
        running = true;
        failed = fails_as_it_starts;
        for (const auto& voice : voices) resumed.push_back(voice.key);
        known_at = clock_.now() + std::chrono::milliseconds(tell_after_ms);
        return true;
    }
    void prepareOutput(const std::vector<std::string>& drivers) override { prepared.push_back(drivers); }
    std::string driverName() const override { return running ? "pulseaudio" : ""; }
    bool outputRunning() const override { return running; }
    bool outputFailed() const override { return failed; }
    std::unique_ptr<DetachedOutput> idleOutput() override {
        ++idled;
        running = false;
        return nullptr;
    }
    std::unique_ptr<DetachedOutput> detachOutput() override {
        if (!running) return nullptr;
        running = false;
        ++detached;
        return std::make_unique<DetachedOutput>();
    }
    std::optional<double> heardTick() const override {
        if (!running) return std::nullopt;
        if (never_tells || clock_.now() < known_at) {
            // A send waiting for the output to tell: time goes on meanwhile, as it would.
            clock_.now_ += 1ms;
            return std::nullopt;
        }
        // A server's reports wander around the truth (from `wander_phase` on, so that tests can
    // make the first report off by any amount).
        return heard + report_wander_ms * std::sin(1.3 * static_cast<double>(++reports_) + wander_phase) +
               scriptedError();
    }
    // How far the reports are off the truth now, from `report_errors` (ms after `errors_from`,
    // how far off from then on).
    double scriptedError() const {
        double error = 0;
        for (const auto& [from_ms, off_ms] : report_errors)
            if (clock_.now() >= errors_from + std::chrono::milliseconds(from_ms)) error = off_ms;
        return error;
    }
    void setWakeUp(std::function<void()>) override {}
    Tick tick() const override { return static_cast<Tick>(heard) + static_cast<Tick>(ahead_ms); }
    void schedule(const ShortMessage& message, Tick at) override { queue.push_back({message, at}); }
    void applyNow(const ShortMessage& message) override { applied.push_back(message.kind); }
    void removeScheduled() override {
        ++removals;
        queue.clear();
    }
    void cutVoices() override { voices.clear(); }

    // One ms of a server playing: what is heard moves on, and the notes whose tick is reached
    // are heard now.
    void play1ms() {
        heard += rate;
        for (auto& voice : voices) --voice.left_ms;
        std::erase_if(voices, [](const Voice& voice) { return voice.left_ms <= 0; });
        std::vector<Scheduled> left;
        for (const auto& m : queue) {
            if (static_cast<std::int32_t>(static_cast<Tick>(heard) - m.at) >= 0) {
                if (m.message.kind == MessageKind::note_on) {
                    heard_notes.push_back({m.message.data1, clock_.now()});
                    voices.push_back({m.message.data1, voice_ms});
                }
            } else {
                left.push_back(m);
            }
        }
        queue = left;
    }

    struct Scheduled {
        ShortMessage message;
        Tick at;
    };
    // A note's sound in the synthesizer, its decay and release: it goes on only as audio is
    // rendered, and stands frozen while none is.
    struct Voice {
        int key;
        int left_ms;
    };
    static constexpr int voice_ms = 1000;

    FakeClock& clock_;
    bool can_start = true;
    std::string advice;  // what the engine tells the user to look at when no output starts
    bool fails_as_it_starts = false;
    bool never_tells = false;
    int tell_after_ms = 3;  // a stream kept ready tells within a few ms of playing again
    int ahead_ms = 20;
    double rate = 1.0;              // ms heard per ms of the clock: a card's clock runs its own way
    double report_wander_ms = 0.0;
    double wander_phase = 0.0;
    std::vector<std::pair<int, double>> report_errors;
    TimelinePoint errors_from{};
    mutable long reports_ = 0;
    TimelinePoint known_at{};
    int finds = 0;
    bool running = false;
    bool failed = false;
    int idled = 0;
    int detached = 0;
    int removals = 0;
    double heard = 5000;
    std::vector<std::vector<std::string>> start_attempts;
    std::vector<std::vector<std::string>> prepared;
    std::vector<MessageKind> applied;
    std::vector<Scheduled> queue;
    std::vector<HeardNote> heard_notes;
    std::vector<Voice> voices;
    // The keys of the voices still sounding when an output started: heard again, late.
    std::vector<int> resumed;
};

// A port on the fake engine, watched every watch_interval of virtual time, with every stamp
// checked as it is made: never behind what is rendered, never further ahead than a message
// sent at once can need.
struct Rig {
    Rig() {
        auto owned = std::make_unique<CheckingEngine>(*this);
        engine = &owned->fake;
        port = std::make_unique<SequencedPort>(std::move(owned), clock, diagnostics,
                                               SequencedPort::Watching::by_caller);
        EXPECT_EQ(port->countOutputDevices(), 1);
        EXPECT_EQ(port->open(handle), midi_ok);
    }

    struct CheckingEngine final : SoundEngine {
        explicit CheckingEngine(Rig& rig) : rig(rig), fake(rig.clock) {}
        std::string setUp() override { return fake.setUp(); }
        std::string describeFailure(const std::string& what) const override { return fake.describeFailure(what); }
        std::vector<std::string> driverOrder() const override { return fake.driverOrder(); }
        std::string directCardDriver() const override { return fake.directCardDriver(); }
        std::string noOutputAdvice() const override { return fake.noOutputAdvice(); }
        std::string findOutput(const std::vector<std::string>& drivers) override { return fake.findOutput(drivers); }
        void prepareOutput(const std::vector<std::string>& drivers) override { fake.prepareOutput(drivers); }
        bool startOutput(const std::vector<std::string>& drivers) override { return fake.startOutput(drivers); }
        std::string driverName() const override { return fake.driverName(); }
        bool outputRunning() const override { return fake.outputRunning(); }
        bool outputFailed() const override { return fake.outputFailed(); }
        std::unique_ptr<DetachedOutput> idleOutput() override { return fake.idleOutput(); }
        std::unique_ptr<DetachedOutput> detachOutput() override { return fake.detachOutput(); }
        std::optional<double> heardTick() const override { return fake.heardTick(); }
        void setWakeUp(std::function<void()> wake) override { fake.setWakeUp(std::move(wake)); }
        Tick tick() const override { return fake.tick(); }
        void schedule(const ShortMessage& message, Tick at) override {
            const auto ahead = static_cast<std::int32_t>(at - fake.tick());
            const auto most = (SequencedPort::latency + SequencedPort::max_start_delay + SequencedPort::clock_wander).count();
            if (ahead < 0 || ahead > most) ++rig.bad_stamps;
            fake.schedule(message, at);
        }
        void applyNow(const ShortMessage& message) override { fake.applyNow(message); }
        void removeScheduled() override { fake.removeScheduled(); }
        void cutVoices() override { fake.cutVoices(); }
        Rig& rig;
        FakeEngine fake;
    };

    void advance(int ms) {
        for (int i = 0; i < ms; ++i) {
            clock.now_ += 1ms;
            ++virtual_ms;
            if (engine->running && !stalled()) engine->play1ms();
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
        const int key = first_click_key + static_cast<int>(meant.size());
        const auto sent_at = clock.now();
        results.push_back(send(packShortMessage(midi_numbers::note_on_status, key, midi_numbers::velocity)));
        meant.push_back(port->lastSoundingTime());
        stamps.push_back(sent_at);
        advance(click_ms - static_cast<int>((clock.now() - sent_at) / 1ms));
        send(packShortMessage(midi_numbers::note_off_status, key, 0));
        advance(spacing_ms - static_cast<int>((clock.now() - sent_at) / 1ms));
    }
    void clicks(int count, int spacing_ms) {
        for (int i = 0; i < count; ++i) click(spacing_ms);
    }
    static constexpr int first_click_key = 20;

    // The clicks heard, by their index in the order sent.
    std::vector<int> heardClicks() const {
        std::vector<int> indexes;
        for (const auto& note : engine->heard_notes)
            if (note.key >= first_click_key) indexes.push_back(note.key - first_click_key);
        return indexes;
    }
    // How far each click heard was from when the port said it would be heard, at most, in ms.
    double worstMiss() const {
        double worst = 0;
        for (const auto& note : engine->heard_notes) {
            if (note.key < first_click_key) continue;
            const auto said = meant.at(static_cast<std::size_t>(note.key - first_click_key));
            worst = std::max(worst, std::abs(std::chrono::duration<double, std::milli>(note.at - said).count()));
        }
        return worst;
    }
    // How far each click heard was from its stamp plus the latency, in ms.
    std::vector<double> lateness() const {
        std::vector<double> late;
        for (const auto& note : engine->heard_notes) {
            if (note.key < first_click_key) continue;
            const auto stamp = stamps.at(static_cast<std::size_t>(note.key - first_click_key));
            late.push_back(std::chrono::duration<double, std::milli>(note.at - stamp - SequencedPort::latency).count());
        }
        return late;
    }

    FakeClock clock;
    std::ostringstream diagnostics;
    FakeEngine* engine = nullptr;
    std::unique_ptr<SequencedPort> port;
    MidiHandle handle = 0;
    std::int64_t virtual_ms = 0;
    std::int64_t stall_from = -1;
    std::int64_t stall_until = -1;
    int bad_stamps = 0;
    std::vector<MidiResult> results;
    std::vector<TimelinePoint> meant;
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
    EXPECT_TRUE(rig.engine->queue.empty());

    EXPECT_EQ(rig.send(note_on_84), midi_ok);
    EXPECT_TRUE(rig.engine->running);
    EXPECT_EQ(rig.engine->start_attempts.size(), 1u);
}

TEST(SequencedPort, ClicksAreHeardOnTheirGridAndTheOutputIdlesAfterTheDelay) {
    Rig rig;
    rig.clicks(8, 449);
    EXPECT_EQ(rig.heardClicks(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(rig.bad_stamps, 0);
    // Heard when the port said, all equally late: the spacing of the stamps, to the ms.
    EXPECT_LE(rig.worstMiss(), 1.0);
    const auto late = rig.lateness();
    const auto [low, high] = std::minmax_element(late.begin(), late.end());
    EXPECT_LE(*high - *low, 1.0);
    EXPECT_LE(*high, static_cast<double>(SequencedPort::max_start_delay.count()));

    rig.advance(static_cast<int>(std::chrono::milliseconds(SequencedPort::idle_stop_delay).count()) - 500);
    EXPECT_TRUE(rig.port->outputRunning());
    rig.advance(500);
    EXPECT_FALSE(rig.port->outputRunning());
    EXPECT_EQ(rig.engine->idled, 1);
    EXPECT_EQ(rig.engine->detached, 0);  // kept ready, not torn down
}

TEST(SequencedPort, AnOutputSlowToTellPlaysThePlaybackLateAsAWhole) {
    Rig rig;
    // The stream tells what it plays 45 ms after it was started, when rendering is already
    // further on than the first note's place: the first click is not lost, the metre keeps its
    // spacing, and the sender is told when its clicks are really heard.
    rig.engine->tell_after_ms = 45;
    rig.clicks(4, 300);
    EXPECT_EQ(rig.bad_stamps, 0);
    EXPECT_EQ(rig.heardClicks(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_LE(rig.worstMiss(), 1.0);
    const auto late = rig.lateness();
    EXPECT_GT(late.front(), 1.0);
    EXPECT_LE(late.front(), static_cast<double>(SequencedPort::max_start_delay.count()));
    for (double each : late) EXPECT_NEAR(each, late.front(), 1.0);
}

TEST(SequencedPort, AStartWaitedForBeforeTheFirstStampKeepsTheMetreOnTime) {
    // As TMidi plays: readyToSound before each stamp. The 30 ms the stream takes to tell falls
    // before the first stamp, so every click, the first included, sounds its stamp plus the
    // latency, and no later click is pushed off the first one's grid.
    Rig rig;
    rig.engine->tell_after_ms = 30;
    for (int i = 0; i < 4; ++i) {
        rig.port->readyToSound();
        rig.click(300);
    }
    EXPECT_EQ(rig.engine->start_attempts.size(), 1u);
    EXPECT_EQ(rig.bad_stamps, 0);
    EXPECT_EQ(rig.heardClicks(), (std::vector<int>{0, 1, 2, 3}));
    for (double each : rig.lateness()) EXPECT_NEAR(each, 0.0, 1.0);
    EXPECT_LE(rig.worstMiss(), 1.0);
}

TEST(SequencedPort, AnOutputThatCannotTellYetDropsNotesUntilItCan) {
    Rig rig;
    // PulseAudio's null sink plays out two seconds before it takes a new stream.
    rig.engine->tell_after_ms = 2000;
    rig.click(300);
    EXPECT_EQ(rig.results.back(), midi_error_dropped);
    EXPECT_TRUE(rig.port->outputRunning());  // left to start, not torn down
    rig.clicks(8, 300);
    EXPECT_EQ(rig.bad_stamps, 0);
    const auto heard = rig.heardClicks();
    ASSERT_FALSE(heard.empty());
    EXPECT_GE(heard.front(), 6);  // nothing of what was due meanwhile, then on time
    EXPECT_LE(rig.worstMiss(), 1.0);
    EXPECT_EQ(rig.engine->detached, 0);
}

TEST(SequencedPort, AnOutputThatNeverTellsIsDeadAfterItsLimit) {
    Rig rig;
    rig.engine->never_tells = true;
    rig.click(300);
    EXPECT_EQ(rig.results.back(), midi_error_dropped);
    rig.advance(static_cast<int>(SequencedPort::silent_start_limit.count()));
    EXPECT_FALSE(rig.port->outputRunning());
    EXPECT_EQ(rig.engine->detached, 1);
}

TEST(SequencedPort, AStallOf300MsDropsOnlyTheNotesDueDuringIt) {
    Rig rig;
    rig.clicks(4, 250);
    rig.stall(10, 300);
    rig.clicks(8, 250);
    EXPECT_EQ(rig.bad_stamps, 0);
    const auto heard = rig.heardClicks();
    // The server stood still, then went on from where it was, 300 ms behind the clock: the
    // clicks due meanwhile are dropped, those after it are heard on the first grid again.
    ASSERT_GE(heard.size(), 9u);
    EXPECT_LT(heard.size(), 12u);
    EXPECT_EQ(std::vector<int>(heard.begin(), heard.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_LE(rig.worstMiss(), 1.0);  // never late: without a new mapping every later click would be
    const auto late = rig.lateness();
    for (double each : late) EXPECT_NEAR(each, late.front(), 1.0);
}

TEST(SequencedPort, AShortStallLeavesNoRateBehind) {
    // A server held up for 25 ms (PipeWire's graph, which then goes on behind by less than a
    // stall's jump): what the reports said before it tells nothing of the clock after it. The
    // clicks come back onto their grid at once and stay there, with no rate read into the step.
    Rig rig;
    rig.clicks(12, 300);
    rig.stall(100, 25);
    rig.clicks(28, 300);
    const auto late = rig.lateness();
    ASSERT_EQ(late.size(), 40u);
    for (std::size_t i = 0; i < late.size(); ++i) {
        if (i == 12 || i == 13) continue;  // due while it stood still, and the one placed then
        EXPECT_NEAR(late[i], late.front(), 1.5) << "click " << i;
    }
    EXPECT_EQ(rig.bad_stamps, 0);
}

TEST(SequencedPort, ADeadOutputIsTornDownWithWhatItHadQueued) {
    Rig rig;
    rig.clicks(2, 300);
    // The server is killed with a note queued: nothing is rendered any more.
    rig.send(note_on_84);
    rig.stall(0, 1'000'000);
    rig.advance(static_cast<int>(SequencedPort::dead_output_after.count()) + 20);
    EXPECT_FALSE(rig.port->outputRunning());
    EXPECT_EQ(rig.engine->detached, 1);
    EXPECT_GE(rig.engine->removals, 1);
    EXPECT_TRUE(rig.engine->queue.empty());

    // A server is back: the next note starts a working output, and it alone is heard: the
    // clicks still sounding when the server died do not go on from where they stood.
    rig.stall_until = rig.virtual_ms;
    rig.engine->heard_notes.clear();
    const auto new_note = packShortMessage(midi_numbers::note_on_status, 60, midi_numbers::velocity);
    EXPECT_EQ(rig.send(new_note), midi_ok);
    EXPECT_TRUE(rig.port->outputRunning());
    EXPECT_EQ(rig.engine->resumed, std::vector<int>{});
    rig.advance(static_cast<int>((SequencedPort::latency + SequencedPort::max_start_delay).count()));
    ASSERT_EQ(rig.engine->heard_notes.size(), 1u);
    EXPECT_EQ(rig.engine->heard_notes.back().key, 60);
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
    // The click heard just before the failure does not sound again on the next output.
    EXPECT_EQ(rig.send(note_on_84), midi_ok);
    EXPECT_EQ(rig.engine->resumed, std::vector<int>{});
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

// With no output at all, the port names the drivers it tried, then what the engine advises, in
// the engine's words alone: the advice is the platform's.
TEST(SequencedPort, WithNoOutputAtAllTheMessageNamesTheDriversTriedThenTheEnginesAdvice) {
    struct Case {
        std::string advice;
        std::string said;
    };
    const Case cases[] = {
        {"is the server up?", "battues: no audio output could be started (tried pulseaudio, pipewire, alsa): is the server up?"},
        {"", "battues: no audio output could be started (tried pulseaudio, pipewire, alsa)."},
    };
    for (const Case& c : cases) {
        FakeClock clock;
        auto engine = std::make_unique<FakeEngine>(clock);
        engine->can_start = false;
        engine->advice = c.advice;
        std::ostringstream diagnostics;
        SequencedPort port(std::move(engine), clock, diagnostics, SequencedPort::Watching::by_caller);
        EXPECT_EQ(port.countOutputDevices(), 0);
        EXPECT_EQ(diagnostics.str(), c.said);
    }
}

TEST(SequencedPort, ACardClockThatRunsSlowIsFollowedNoteByNote) {
    Rig rig;
    // What is heard falls behind the system clock by 1 %, in two playbacks and between them:
    // every click is still heard at its stamp plus the latency, so the metre keeps the
    // schedule's tempo and a stop meets no note queued far ahead.
    rig.engine->rate = 0.99;
    rig.clicks(8, 400);
    rig.advance(static_cast<int>(SequencedPort::playback_gap.count()));
    rig.clicks(8, 400);
    const auto late = rig.lateness();
    ASSERT_EQ(late.size(), 16u);
    for (double each : late) EXPECT_NEAR(each, late.front(), 1.5);
    EXPECT_EQ(rig.bad_stamps, 0);
}

TEST(SequencedPort, AClockAFewHundredthsOfAPercentFastIsFollowedWithoutAStep) {
    // PulseAudio's null sink plays 0.033 % fast: its rate is taken on once the reports show
    // it, so a long playback neither drifts from its grid nor jumps back onto it.
    Rig rig;
    rig.engine->rate = 1.0004;
    rig.clicks(40, 300);
    const auto late = rig.lateness();
    ASSERT_EQ(late.size(), 40u);
    const auto [low, high] = std::minmax_element(late.begin(), late.end());
    EXPECT_LE(*high - *low, 1.0);
    EXPECT_EQ(rig.bad_stamps, 0);
}

TEST(SequencedPort, ReportsThatWanderDoNotMoveTheClicks) {
    // Each report is off the truth by up to 6 ms, as PipeWire's may be, the first one included,
    // on which the playback of an output just started is anchored: whatever that first
    // report's error, no click moves against the others (within the rounding of ticks to whole
    // ms); the whole metre is only that error early or late.
    for (const double phase : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) {
        SCOPED_TRACE(phase);
        Rig rig;
        rig.engine->report_wander_ms = 6;
        rig.engine->wander_phase = phase;
        rig.clicks(12, 300);
        const auto late = rig.lateness();
        ASSERT_EQ(late.size(), 12u);
        const auto [low, high] = std::minmax_element(late.begin(), late.end());
        EXPECT_LE(*high - *low, 1.0);
        EXPECT_LE(std::max(std::abs(*low), std::abs(*high)), 7.0);
        EXPECT_EQ(rig.bad_stamps, 0);
    }
}

int ms(std::chrono::milliseconds span) { return static_cast<int>(span.count()); }

TEST(SequencedPort, ReportsThatStepAfterARestartDoNotMoveTheMetre) {
    // Wine's WASAPI position, under load, once its stream plays again after a pause: the first
    // report is off by some 6 ms, the next ones step by 10 to 12 ms a few times within half a
    // second, then they tell the truth, while what is heard keeps the clock's pace throughout.
    // The playback rests on that first report: its clicks keep their spacing, none moves against
    // the first ones (within the rounding of ticks to whole ms).
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> errors;  // from ms after the restart, how far off
    };
    const Case cases[] = {
        {"a first report 6 ms ahead, five steps of 11 ms in 200 ms",
         {{0, 6}, {15, -5}, {40, 6}, {110, -5}, {120, 6}, {180, -5}, {200, 0}}},
        {"a first report 6 ms behind, five steps of 11 ms in 200 ms",
         {{0, -6}, {15, 5}, {40, -6}, {110, 5}, {120, -6}, {180, 5}, {200, 0}}},
        {"steps of 10 to 12 ms spread over half a second",
         {{0, 5}, {60, -6}, {150, 5}, {260, -5}, {380, 6}, {470, -5}, {500, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.clicks(4, 300);
        rig.advance(ms(SequencedPort::idle_stop_delay) + 100);
        ASSERT_FALSE(rig.port->outputRunning());
        rig.engine->report_errors = c.errors;
        rig.engine->errors_from = rig.clock.now();
        rig.clicks(12, 300);
        const auto late = rig.lateness();
        ASSERT_EQ(late.size(), 16u);
        const auto [low, high] = std::minmax_element(late.begin() + 4, late.end());
        EXPECT_LE(*high - *low, 1.0) << rig.diagnostics.str();
        EXPECT_EQ(rig.bad_stamps, 0);
    }
}

TEST(SequencedPort, AStepOfTheOutputInARoughPlaybackIsStillFollowed) {
    // The server held up for 12 or 25 ms, with no jump, in a playback resting on its first
    // report: one step of what is heard, which no wander of the reports explains. The clicks
    // after it come back to the lateness of the first ones.
    for (const int stall_ms : {12, 25}) {
        SCOPED_TRACE(stall_ms);
        Rig rig;
        rig.clicks(3, 300);
        ASSERT_EQ(rig.port->outputPhase(), OutputPhase::rough);
        // Just after a look of the watcher, so that the next look finds it standing still and
        // the one after sees the whole step at once.
        const auto interval = SequencedPort::watch_interval.count();
        rig.stall(static_cast<int>(100 + interval + 1 - (rig.virtual_ms + 100) % interval), stall_ms);
        rig.clicks(6, 300);
        const auto late = rig.lateness();
        ASSERT_EQ(late.size(), 9u);
        for (std::size_t i = 4; i < late.size(); ++i) EXPECT_NEAR(late[i], late.front(), 1.5) << "click " << i;
        EXPECT_EQ(rig.bad_stamps, 0);
    }
}

TEST(SequencedPort, PreparingTheOutputStartsNothing) {
    Rig rig;
    // Asked on the GUI thread, done by the watcher: the window is never held up by it.
    rig.port->prepareOutput();
    EXPECT_TRUE(rig.engine->prepared.empty());
    rig.advance(ms(SequencedPort::watch_interval));
    EXPECT_EQ(rig.engine->prepared, (std::vector<std::vector<std::string>>{{"pulseaudio", "pipewire"}}));
    EXPECT_TRUE(rig.engine->start_attempts.empty());
    EXPECT_EQ(rig.port->outputPhase(), OutputPhase::stopped);
    // Running, there is nothing to make ready.
    rig.click(300);
    rig.port->prepareOutput();
    rig.advance(ms(SequencedPort::watch_interval));
    EXPECT_EQ(rig.engine->prepared.size(), 1u);
}

// Each move of the output's phase, once: `arrange` brings a fresh rig to `from`, `act` moves it
// on to `to`. (The port is starting only while a sender waits inside readyToSound or send.)
struct PhaseMove {
    const char* what;
    std::function<void(Rig&)> arrange;
    OutputPhase from;
    std::function<void(Rig&)> act;
    OutputPhase to;
};

void nothing(Rig&) {}
void ready(Rig& rig) { rig.port->readyToSound(); }
void anchoredRoughly(Rig& rig) {
    ready(rig);
    rig.click(300);
}

TEST(SequencedPort, TheOutputMovesThroughItsPhases) {
    const PhaseMove moves[] = {
        {"a start that the output answers in time", nothing, OutputPhase::stopped, ready, OutputPhase::unanchored},
        {"a start that the output does not answer in time", [](Rig& rig) { rig.engine->tell_after_ms = 2000; },
         OutputPhase::stopped, ready, OutputPhase::untold},
        {"a start that fails", [](Rig& rig) { rig.engine->fails_as_it_starts = true; }, OutputPhase::stopped, ready,
         OutputPhase::stopped},
        {"an untold output that comes to tell",
         [](Rig& rig) {
             rig.engine->tell_after_ms = 300;
             ready(rig);
         },
         OutputPhase::untold, [](Rig& rig) { rig.advance(300); }, OutputPhase::unanchored},
        {"an output that never tells",
         [](Rig& rig) {
             rig.engine->never_tells = true;
             ready(rig);
         },
         OutputPhase::untold, [](Rig& rig) { rig.advance(ms(SequencedPort::silent_start_limit)); },
         OutputPhase::stopped},
        {"a playback's first note, on the first report", ready, OutputPhase::unanchored,
         [](Rig& rig) { rig.click(300); }, OutputPhase::rough},
        {"an output that stops rendering before any playback", ready, OutputPhase::unanchored,
         [](Rig& rig) {
             rig.stall(0, 1'000'000);
             rig.advance(ms(SequencedPort::dead_output_after) + 20);
         },
         OutputPhase::stopped},
        {"a drift beyond the doubt of a rough anchor",
         [](Rig& rig) {
             rig.engine->rate = 0.99;
             anchoredRoughly(rig);
         },
         // (297 ms apart, so that no note falls on the instant the watcher looked.)
         OutputPhase::rough, [](Rig& rig) { rig.clicks(3, 297); }, OutputPhase::anchored},
        {"a stall", anchoredRoughly, OutputPhase::rough,
         [](Rig& rig) {
             rig.stall(10, 300);
             rig.clicks(4, 250);
         },
         OutputPhase::anchored},
        {"the next playback, on the smoothed reports", anchoredRoughly, OutputPhase::rough,
         [](Rig& rig) {
             rig.advance(ms(SequencedPort::playback_gap));
             rig.click(300);
         },
         OutputPhase::anchored},
        {"a silence", anchoredRoughly, OutputPhase::rough,
         [](Rig& rig) { rig.advance(static_cast<int>(std::chrono::milliseconds(SequencedPort::idle_stop_delay).count())); },
         OutputPhase::stopped},
        {"a failure the driver reports", anchoredRoughly, OutputPhase::rough,
         [](Rig& rig) {
             rig.engine->failed = true;
             rig.advance(ms(SequencedPort::watch_interval));
         },
         OutputPhase::stopped},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.what);
        Rig rig;
        move.arrange(rig);
        ASSERT_EQ(phaseName(rig.port->outputPhase()), std::string(phaseName(move.from)));
        move.act(rig);
        EXPECT_EQ(phaseName(rig.port->outputPhase()), std::string(phaseName(move.to))) << rig.diagnostics.str();
        EXPECT_EQ(rig.port->outputRunning(), move.to != OutputPhase::stopped);
        EXPECT_EQ(rig.engine->running, move.to != OutputPhase::stopped);
    }
}

}  // namespace
}  // namespace battues
