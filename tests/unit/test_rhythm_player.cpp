#include <gtest/gtest.h>

#include <functional>

#include "rhythm/rhythm_player.h"
#include "tests/support/recording_port.h"
#include "tests/support/virtual_clock.h"

namespace battues {
namespace {

using testing::RecordingPort;
using testing::VirtualClock;

struct Player {
    VirtualClock clock;
    RecordingPort port;
    TMidi midi{port, clock, nullptr};
    std::vector<std::string> units_shown;
    int pumps = 0;
    std::function<void(int pump)> on_pump;  // what happens during the n-th message handling
    // The stop flag and the question number a playback shares with the exercise.
    struct {
        bool arret = false;
        std::int32_t nbquestions = 0;
    } record;
    RhythmPlayer player{midi, clock,
                        [this](const std::string& text) {
                            units_shown.push_back(text);
                            shown_before_first_note = port.noteOns().empty();
                        },
                        [this] {
                            ++pumps;
                            if (on_pump) on_pump(pumps);
                        }};
    bool shown_before_first_note = false;

    Player() { port.clear(); }
    void play(const std::string& motif, double unite) {
        const CurrentMetre metre{motif, unite};
        player.Audition(metre, record.arret, record.nbquestions);
    }
    std::vector<std::int64_t> gaps() const {
        const auto times = port.noteOnTimes();
        std::vector<std::int64_t> result;
        for (std::size_t i = 1; i < times.size(); ++i) result.push_back(times[i] - times[i - 1]);
        return result;
    }
};

TEST(RhythmPlayer, MetreOneAt449PlaysEightAccentsEvenlySpaced) {
    Player p;
    p.play("11", 500.0);
    EXPECT_EQ(p.units_shown, std::vector<std::string>{"449"});
    EXPECT_TRUE(p.shown_before_first_note);
    EXPECT_EQ(p.port.noteOns(), std::vector<int>(8, 84));
    EXPECT_EQ(p.gaps(), std::vector<std::int64_t>(7, 449));
    // Every click sounds 40 ms.
    for (std::size_t i = 0; i + 1 < p.port.messages.size(); i += 2)
        EXPECT_EQ(p.port.messages[i + 1].at_ms - p.port.messages[i].at_ms, 40);
}

TEST(RhythmPlayer, GroupsAreAccentedAndCyclesJoinWithoutGap) {
    Player p;
    p.play("2131", 60000.0 / 69);  // metre 16 at mark 69: u = 781
    const std::vector<int> cycle = {84, 60, 72, 60, 60};
    std::vector<int> expected;
    for (int i = 0; i < 7; ++i) expected.insert(expected.end(), cycle.begin(), cycle.end());
    expected.push_back(84);
    EXPECT_EQ(p.port.noteOns(), expected);
    EXPECT_EQ(p.gaps(), std::vector<std::int64_t>(35, 781));
}

TEST(RhythmPlayer, UnitsPerNoteSetTheIntervals) {
    Player p;
    p.play("1312", 500.0 * 0.3333333333333333);  // metre 3 at mark 120: u = 150
    const auto notes = p.port.noteOns();
    ASSERT_EQ(notes.size(), 15u);
    EXPECT_EQ((std::vector<int>{notes[0], notes[1], notes[2]}), (std::vector<int>{84, 72, 84}));
    const auto gaps = p.gaps();
    EXPECT_EQ(gaps[0], 450);
    EXPECT_EQ(gaps[1], 300);
    EXPECT_EQ(gaps.back(), 300);  // the closing note falls where an eighth cycle would start
}

TEST(RhythmPlayer, PlayingUnitRoundsToNearestTiesToEven) {
    const std::pair<double, int> cases[] = {
        {1000.0, 898},  {1500.0, 1346}, {500.0, 449},   {60000.0 / 208, 259},
        {69.625, 62},   {208.875, 188}, {60000.0 / 58 * 0.3333333333333333, 310}};
    for (const auto& [unite, unit] : cases) EXPECT_EQ(playingUnit(unite), unit) << unite;
}

TEST(RhythmPlayer, StopDuringTheFirstMessagesLeavesThatNoteAlone) {
    Player p;
    p.on_pump = [&](int) { p.record.arret = true; };
    p.play("1312", 150 * 1.114);
    EXPECT_EQ(p.port.noteOns(), std::vector<int>{84});
    EXPECT_EQ(p.port.messages.size(), 2u);  // its note-off, nothing more
    EXPECT_EQ(p.clock.now(), 40);           // no wait after it
}

TEST(RhythmPlayer, StopRaisedBeforeTheCallHasNoEffect) {
    Player p;
    p.record.arret = true;
    p.play("11", 500.0);
    EXPECT_EQ(p.port.noteOns().size(), 8u);
    EXPECT_FALSE(p.record.arret);
}

TEST(RhythmPlayer, PatternsTheCatalogueNeverGives) {
    struct Case {
        const char* motif;
        std::vector<int> notes;
    };
    const Case cases[] = {
        {"131", {84, 84, 84, 84, 84, 84, 84, 84}},  // odd length: the last digit is left out
        {"", {84}},                                 // no complete pair: the closing note only
        {"7", {84}},
        {"0312", {72, 72, 72, 72, 72, 72, 72, 84}},  // a group of 0 notes plays nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.motif);
        Player p;
        p.play(c.motif, 500.0);
        EXPECT_EQ(p.port.noteOns(), c.notes);
    }
    Player zero_units;
    zero_units.play("10", 500.0);  // a wait of 0 x u - 40 is no wait, not a negative one
    EXPECT_EQ(zero_units.gaps(), std::vector<std::int64_t>(7, 40));
}

TEST(RhythmPlayer, NestedReplayThatCompletesIsFollowedByTheRestOfTheFirst) {
    Player p;
    const CurrentMetre metre{"11", 500.0};
    p.on_pump = [&](int pump) {
        if (pump == 1) p.player.Audition(metre, p.record.arret, p.record.nbquestions);  // loudspeaker during the first note
    };
    p.player.Audition(metre, p.record.arret, p.record.nbquestions);
    // Nested: 8 notes; then the outer one's remaining 7: the closing note twice in all.
    EXPECT_EQ(p.port.noteOns().size(), 16u);
}

TEST(RhythmPlayer, NestedNewQuestionEndsTheEarlierPlayback) {
    Player p;
    p.record.nbquestions = 1;
    const CurrentMetre first{"11", 500.0};
    const CurrentMetre second{"2131", 500.0};
    p.on_pump = [&](int pump) {
        if (pump == 2) {  // the question button pressed during a replay of question 1
            ++p.record.nbquestions;
            p.player.Audition(second, p.record.arret, p.record.nbquestions);
        }
    };
    p.player.Audition(first, p.record.arret, p.record.nbquestions);
    // Two notes of the first metre, then the new metre to its end, then nothing of the first.
    std::vector<int> expected = {84, 84};
    for (int i = 0; i < 7; ++i) expected.insert(expected.end(), {84, 60, 72, 60, 60});
    expected.push_back(84);
    EXPECT_EQ(p.port.noteOns(), expected);
}

TEST(RhythmPlayer, StopInsideANestedPlaybackEndsEveryLevel) {
    Player p;
    const CurrentMetre metre{"11", 500.0};
    p.on_pump = [&](int pump) {
        if (pump == 1) p.player.Audition(metre, p.record.arret, p.record.nbquestions);
        if (pump == 3) p.record.arret = true;
    };
    p.player.Audition(metre, p.record.arret, p.record.nbquestions);
    EXPECT_EQ(p.port.noteOns().size(), 3u);
}


// Logs what a playback tells its watcher, in virtual time; a slow repaint is a virtual cost.
struct WatcherLog final : PlaybackWatcher {
    explicit WatcherLog(VirtualClock& clock) : clock(clock) {}
    struct Heard {
        std::int64_t told_at_ms;
        std::int64_t heard_at_ms;
        int group;
        int note;
        NoteAccent accent;
    };
    std::optional<TimelinePoint> noteHeard(const HeardNote& n, TimelinePoint next_sent) override {
        heard.push_back({clock.now(), VirtualClock::toMs(n.heard_at), n.group, n.note, n.accent});
        next_sent_ms.push_back(VirtualClock::toMs(next_sent));
        clock.advance(repaint_ms);
        if (out_after_ms < 0) return std::nullopt;
        return n.heard_at + std::chrono::milliseconds(out_after_ms);
    }
    void lightOut() override { outs_ms.push_back(clock.now()); }
    void closingNoteSent(const HeardNote& n, std::chrono::milliseconds beat) override {
        closing_heard_ms = VirtualClock::toMs(n.heard_at);
        closing_beat = beat;
    }
    void playbackStopped() override { ++stops; }

    VirtualClock& clock;
    int repaint_ms = 0;
    int out_after_ms = -1;  // when the watcher asks its light to go out, after the note is heard
    std::vector<Heard> heard;
    std::vector<std::int64_t> next_sent_ms;
    std::vector<std::int64_t> outs_ms;
    std::int64_t closing_heard_ms = -1;
    std::chrono::milliseconds closing_beat{-1};
    int stops = 0;
};

TEST(RhythmPlayer, WatcherIsToldOfEachNoteWhenItIsHeardWithoutMovingAnyNote) {
    Player plain;
    plain.play("2131", 500.0);  // metre 16, u = 449
    struct Case {
        int repaint_ms;
        int out_after_ms;
    };
    // A light that goes out between two notes, or one asked to go out after the next note is
    // sent (the player then leaves it to the next note).
    for (const Case c : {Case{0, -1}, Case{30, -1}, Case{0, 200}, Case{30, 600}}) {
        SCOPED_TRACE(c.repaint_ms);
        SCOPED_TRACE(c.out_after_ms);
        Player p;
        p.port.setLatency(std::chrono::milliseconds(50));
        WatcherLog log(p.clock);
        log.repaint_ms = c.repaint_ms;
        log.out_after_ms = c.out_after_ms;
        p.player.Audition({"2131", 500.0}, p.record.arret, p.record.nbquestions, &log);
        EXPECT_EQ(p.port.noteOnTimes(), plain.port.noteOnTimes());
        const auto times = p.port.noteOnTimes();
        ASSERT_EQ(log.heard.size(), 35u);
        const int groups[] = {0, 0, 1, 1, 1};
        const int notes[] = {0, 1, 0, 1, 2};
        const NoteAccent accents[] = {NoteAccent::Cycle, NoteAccent::Plain, NoteAccent::Group,
                                      NoteAccent::Plain, NoteAccent::Plain};
        for (std::size_t i = 0; i < log.heard.size(); ++i) {
            EXPECT_EQ(log.heard[i].heard_at_ms, times[i] + 50);
            EXPECT_EQ(log.heard[i].told_at_ms, times[i] + 50);
            EXPECT_EQ(log.heard[i].group, groups[i % 5]);
            EXPECT_EQ(log.heard[i].note, notes[i % 5]);
            EXPECT_EQ(log.heard[i].accent, accents[i % 5]);
        }
        for (std::size_t i = 0; i < log.heard.size(); ++i) EXPECT_EQ(log.next_sent_ms[i], times[i + 1]);
        if (c.out_after_ms == 200) {
            ASSERT_EQ(log.outs_ms.size(), log.heard.size());
            for (std::size_t i = 0; i < log.outs_ms.size(); ++i)
                EXPECT_EQ(log.outs_ms[i], times[i] + 50 + 200);
        } else {
            EXPECT_TRUE(log.outs_ms.empty());
        }
        EXPECT_EQ(log.closing_heard_ms, times.back() + 50);
        EXPECT_EQ(log.closing_beat, std::chrono::milliseconds(449 * 1));
        EXPECT_EQ(log.stops, 0);
    }
}

TEST(RhythmPlayer, WatcherOfAStoppedPlaybackHearsNoMoreAndNoClosingNote) {
    Player p;
    p.port.setLatency(std::chrono::milliseconds(50));
    WatcherLog log(p.clock);
    p.on_pump = [&](int pump) { p.record.arret = pump == 3; };
    p.player.Audition({"1312", 500.0}, p.record.arret, p.record.nbquestions, &log);
    EXPECT_EQ(p.port.noteOns().size(), 3u);
    EXPECT_EQ(log.heard.size(), 2u);  // the third note was stopped before it was heard
    EXPECT_EQ(log.stops, 1);
    EXPECT_EQ(log.closing_heard_ms, -1);
}

TEST(RhythmPlayer, SilentOutputHearsEachNoteAtItsStamp) {
    VirtualClock clock;
    RecordingPort no_device(0);
    TMidi midi(no_device, clock, nullptr);
    RhythmPlayer player(midi, clock, [](const std::string&) {}, [] {});
    WatcherLog log(clock);
    bool arret = false;
    const std::int32_t question = 0;
    player.Audition({"11", 500.0}, arret, question, &log);
    ASSERT_EQ(log.heard.size(), 7u);
    for (std::size_t i = 0; i < log.heard.size(); ++i)
        EXPECT_EQ(log.heard[i].heard_at_ms, static_cast<std::int64_t>(i) * 449);
}

}  // namespace
}  // namespace battues
