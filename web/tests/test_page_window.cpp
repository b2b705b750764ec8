#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "exercise/board_focus.h"
#include "exercise/board_speech.h"
#include "exercise/exercise_setup.h"
#include "exercise/outcome_speech.h"
#include "exercise/window_layout.h"
#include "tests/support/board_cells.h"
#include "tests/support/recording_port.h"
#include "tests/support/virtual_clock.h"
#include "web/core/page_results.h"
#include "web/core/page_window.h"

namespace battues::web {
namespace {

using testing::RecordingPort;
using testing::VirtualClock;

class RecordingPage final : public Page {
public:
    void setTitle(const std::string& utf8) override { title = utf8; }
    void setCaption(const std::string& label, const std::string& utf8) override { captions[label] = utf8; }
    void setButtonVisible(PageButton button, bool visible) override { shown[button] = visible; }
    void setButtonEnabled(PageButton button, bool on) override { enabled[button] = on; }
    void setHighlight(bool visible, int, int, int, int) override { highlight = visible; }
    void setFocusFrame(int cell) override {
        frame = cell;
        if (on_frame) on_frame(cell);
    }
    void setCellsAsked(const std::array<bool, board_cells>& cells) override { asked = cells; }
    void setBeatLight(int cell, int tick) override { lights.push_back({cell, tick}); }
    void announce(const std::string& utf8) override {
        spoken.push_back(utf8);
        told.push_back(utf8);
    }
    void showError(const std::string& utf8) override { errors.push_back(utf8); }
    void closeWindow() override {
        ++closes;
        told.push_back("(closed)");
    }
    std::string storeResultLine(const std::string& bytes) override {
        lines.push_back(bytes);
        return "";
    }

    std::string title;
    std::map<std::string, std::string> captions;
    std::map<PageButton, bool> shown;
    std::map<PageButton, bool> enabled;
    bool highlight = false;
    int frame = no_frame;
    std::array<bool, board_cells> asked{};
    std::vector<std::string> spoken;
    std::vector<std::string> told;  // what was announced, and the close, in order
    std::function<void(int)> on_frame;
    std::vector<std::string> errors;
    int closes = 0;
    std::vector<std::string> lines;
    std::vector<std::pair<int, int>> lights;  // cell, tick
};

// The page's queue: events posted now are taken at the next processing; a wait with nothing
// queued lets virtual time run to the next scripted post.
class ScriptedEvents final : public EventSource {
public:
    explicit ScriptedEvents(VirtualClock& clock) : clock_(clock) {}
    void post(PageEvent event) { queued_.push_back(std::move(event)); }
    void postAt(std::int64_t at_ms, PageEvent event) {
        clock_.at(at_ms, [this, event] { post(event); });
    }
    std::optional<PageEvent> take() override {
        if (queued_.empty()) return std::nullopt;
        PageEvent event = std::move(queued_.front());
        queued_.pop_front();
        return event;
    }
    void wait(std::optional<TimelinePoint> until) override {
        if (!queued_.empty()) return;
        ++waits;
        // Nothing more will come: the test ends the exercise rather than wait for ever.
        if (waits > 1000) post(button(WindowButton::quit));
        clock_.sleep(until ? std::max<std::int64_t>(0, VirtualClock::toMs(*until) - clock_.now()) : 10);
    }

    static PageEvent button(WindowButton which) {
        PageEvent event;
        event.type = PageEvent::Type::button;
        event.button = which;
        return event;
    }
    static PageEvent press(int x, int y) {
        PageEvent event;
        event.type = PageEvent::Type::press;
        event.x = x;
        event.y = y;
        return event;
    }
    static PageEvent key(std::string name) {
        PageEvent event;
        event.type = PageEvent::Type::key;
        event.key = std::move(name);
        return event;
    }
    static PageEvent exercise(std::string text) {
        PageEvent event;
        event.type = PageEvent::Type::exercise;
        event.text = std::move(text);
        event.name = "niveau.toml";
        return event;
    }

    int waits = 0;

private:
    VirtualClock& clock_;
    std::deque<PageEvent> queued_;
};

// The clock as the browser build runs it: during every wait the window takes the page's events,
// here every 10 virtual ms (the page's own period).
class WaitingClock final : public Clock {
public:
    static constexpr std::chrono::milliseconds period{10};

    explicit WaitingClock(VirtualClock& time) : time_(time) {}
    std::int64_t utcMillisecondsOfDay() override { return time_.utcMillisecondsOfDay(); }
    LocalDateTime localNow() override { return time_.localNow(); }
    void sleep(int ms) override { sleepUntil(timelineNow() + std::chrono::milliseconds(std::max(ms, 0))); }
    void sleepUntil(TimelinePoint deadline) override {
        do {
            if (during_wait) during_wait();
            time_.sleepUntil(std::min(deadline, time_.timelineNow() + period));
        } while (time_.timelineNow() < deadline);
    }
    TimelinePoint timelineNow() override { return time_.timelineNow(); }

    std::function<bool()> during_wait;

private:
    VirtualClock& time_;
};

// A press in the window's pixels on the middle of metre m's cell.
PageEvent pressOnCell(int m) {
    return ScriptedEvents::press(window_layout::board.left + testing::cellCentreX(m),
                                 window_layout::board.top + testing::cellCentreY(m));
}

struct Fixture {
    explicit Fixture(ExerciseSettings settings = ExerciseSettings::full())
        : session(startExercise({std::move(settings), midi, waiting, locale, {}})) {
        session->exercise().keepLinesWith(pageLineKeeper(page));
        waiting.during_wait = [this] { return window.takeInputDuringWait(); };
        window.start();
    }
    Exercise& exercise() { return session->exercise(); }
    // Makes the next question ask metre m.
    void nextQuestionIs(int m) { exercise().record().ordre[exercise().record().rang] = m; }
    int noteOns() const {
        int count = 0;
        for (const auto& message : port.messages) count += message.isNoteOn() ? 1 : 0;
        return count;
    }

    VirtualClock clock{36'000'000, 1};
    WaitingClock waiting{clock};
    RecordingPort port;
    TMidi midi{port, waiting, nullptr};
    FrenchLocaleFormat locale;
    RecordingPage page;
    ScriptedEvents events{clock};
    std::unique_ptr<ExerciseSession> session;
    PageWindow window{page, events, *session};
};

TEST(PageWindow, StartShowsTheWindowsFixedPartsAndTheScoreboard) {
    Fixture f;
    EXPECT_EQ(f.page.title, window_layout::title);
    EXPECT_TRUE(f.page.shown[PageButton::question]);
    EXPECT_FALSE(f.page.shown[PageButton::stop]);
    for (const bool asked : f.page.asked) EXPECT_TRUE(asked);
    EXPECT_FALSE(f.page.captions["Label3"].empty());
}

// A press posted while the metre plays is handled inside the playback, after its current note,
// as the desktop windows handle their messages: the playback ends there and the answer counts.
TEST(PageWindow, APressDuringThePlaybackIsHandledNestedAndEndsIt) {
    Fixture f;
    f.nextQuestionIs(7);
    f.events.post(ScriptedEvents::button(WindowButton::question));
    f.events.postAt(f.clock.now() + 300, pressOnCell(7));
    f.events.postAt(f.clock.now() + 5000, ScriptedEvents::button(WindowButton::quit));
    f.window.run();
    EXPECT_EQ(f.exercise().record().nbjustes, 1);
    EXPECT_TRUE(f.page.highlight);
    // Seven cycles of a metre are dozens of clicks; the press stopped it after a few, then the
    // right answer's five notes.
    EXPECT_LT(f.noteOns(), 15);
    EXPECT_TRUE(f.window.closed());
    EXPECT_EQ(f.page.closes, 1);
    ASSERT_EQ(f.page.lines.size(), 1u);
}

struct PressCase {
    const char* what;
    int x;
    int y;
    bool answers;  // reaches the exercise as a board or margin press
};

TEST(PageWindow, APressGoesWhereTheDesktopWindowSendsIt) {
    const PressCase cases[] = {
        {"a drawing", window_layout::board.left + 50, window_layout::board.top + 40, true},
        {"the window's margin, outside the frame", 1, 300, true},
        {"the sunken frame, below the board", 300, 450, false},
        {"the title strip over the margin", 300, 1, false},
    };
    for (const PressCase& each : cases) {
        Fixture f;
        f.nextQuestionIs(30);
        f.events.post(ScriptedEvents::button(WindowButton::question));
        f.events.postAt(f.clock.now() + 100, ScriptedEvents::press(each.x, each.y));
        f.events.postAt(f.clock.now() + 200, ScriptedEvents::button(WindowButton::stop));
        f.events.postAt(f.clock.now() + 3000, ScriptedEvents::button(WindowButton::quit));
        f.window.run();
        EXPECT_EQ(f.exercise().record().nbfausses, each.answers ? 1 : 0) << each.what;
        EXPECT_EQ(f.exercise().record().nbabandons, 1) << each.what;
    }
}

TEST(PageWindow, KeysActThroughTheCoresTable) {
    Fixture f;
    f.nextQuestionIs(2);
    f.events.post(ScriptedEvents::key("Space"));
    // Right, Return: a press in the middle of cell 2, the metre asked.
    f.events.postAt(f.clock.now() + 100, ScriptedEvents::key("Right"));
    f.events.postAt(f.clock.now() + 100, ScriptedEvents::key("Right"));
    f.events.postAt(f.clock.now() + 100, ScriptedEvents::key("Enter"));
    PageEvent quit = ScriptedEvents::key("Q");
    quit.control = true;
    f.events.postAt(f.clock.now() + 3000, quit);
    f.window.run();
    EXPECT_EQ(f.page.frame, 1);
    EXPECT_EQ(f.exercise().record().nbjustes, 1);
    EXPECT_TRUE(f.window.closed());
}

// While a metre plays an arrow moves the frame within the wait it is taken in, before the next
// note; a Return waits for the note's end, and an arrow pressed after it waits behind it.
TEST(PageWindow, ArrowsDuringAMetreMoveTheFrameAtOnceAndTheRestWaitsInOrder) {
    Fixture f;
    f.nextQuestionIs(2);
    struct Move {
        int cell;
        std::int64_t at;
        int notes;
        std::size_t told;
    };
    std::vector<Move> moves;
    f.page.on_frame = [&](int cell) { moves.push_back({cell, f.clock.now(), f.noteOns(), f.page.told.size()}); };
    struct Post {
        std::int64_t at;
        int notes;
    };
    std::vector<Post> posts;
    const auto postAt = [&](std::int64_t at, std::vector<std::string> keys) {
        f.clock.at(at, [&f, &posts, keys] {
            posts.push_back({f.clock.now(), f.noteOns()});
            for (const std::string& key : keys) f.events.post(ScriptedEvents::key(key));
        });
    };
    f.events.post(ScriptedEvents::key("Space"));
    const std::int64_t start = f.clock.now();
    postAt(start + 805, {"Right"});
    postAt(start + 1605, {"Right"});
    postAt(start + 2405, {"Enter", "Right"});
    f.events.postAt(start + 9000, ScriptedEvents::button(WindowButton::quit));
    f.window.run();

    ASSERT_EQ(posts.size(), 3u);
    ASSERT_EQ(moves.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(moves[i].cell, i) << i;
        EXPECT_EQ(moves[i].notes, posts[i].notes) << "moved before the next note, arrow " << i;
        EXPECT_LE(moves[i].at - posts[i].at, WaitingClock::period.count()) << i;
    }
    EXPECT_EQ(f.exercise().record().nbjustes, 1);  // Return on the second drawing, metre 2
    const auto outcome = std::find_if(f.page.told.begin(), f.page.told.end(), [](const std::string& text) {
        return text.find("juste") == 0;
    });
    ASSERT_NE(outcome, f.page.told.end());
    // The arrow after the Return moved the frame only once the answer had been told.
    EXPECT_EQ(moves[2].cell, 2);
    EXPECT_GT(moves[2].notes, posts[2].notes);
    EXPECT_GT(moves[2].told, static_cast<std::size_t>(outcome - f.page.told.begin()));
}

TEST(PageWindow, TheKeysAreToldAtTheStartAndOnF1AndAnArrowAtTheEdgeSaysSo) {
    Fixture f;
    ASSERT_FALSE(f.page.spoken.empty());
    EXPECT_EQ(f.page.spoken.front(), keysSpeech());
    for (const char* key : {"Right", "Left", "Up", "F1"}) f.events.post(ScriptedEvents::key(key));
    f.window.processMessages();
    EXPECT_EQ(f.page.frame, 0);
    // Right framed the first drawing; Left and Up, at the board's corner, left it there.
    EXPECT_EQ(f.page.spoken, (std::vector<std::string>{keysSpeech(), board_edge_word, board_edge_word,
                                                       keysSpeech()}));
}

TEST(PageWindow, QuittingTellsTheSaveBeforeThePageShowsTheWindowClosed) {
    Fixture f;
    f.events.post(ScriptedEvents::button(WindowButton::question));
    f.events.postAt(f.clock.now() + 100, ScriptedEvents::button(WindowButton::stop));
    f.events.postAt(f.clock.now() + 3000, ScriptedEvents::button(WindowButton::quit));
    f.window.run();
    ASSERT_GE(f.page.told.size(), 2u);
    EXPECT_EQ(f.page.told[f.page.told.size() - 2], resultsSavedSpeech());
    EXPECT_EQ(f.page.told.back(), "(closed)");
}

// The results line reaches the page in the file's bytes: Windows-1252 and CR LF.
TEST(PageWindow, QuittingHandsTheLineToThePageInTheFilesBytes) {
    Fixture f;
    f.events.post(ScriptedEvents::button(WindowButton::question));
    f.events.postAt(f.clock.now() + 100, ScriptedEvents::button(WindowButton::stop));
    f.events.postAt(f.clock.now() + 3000, ScriptedEvents::button(WindowButton::quit));
    f.window.run();
    ASSERT_EQ(f.page.lines.size(), 1u);
    const std::string& line = f.page.lines[0];
    EXPECT_EQ(line.substr(0, 17), "05/03/2024 10:00:");
    EXPECT_NE(line.find("\xE9"), std::string::npos);       // é in Windows-1252
    EXPECT_EQ(line.find("\xC3\xA9"), std::string::npos);   // not UTF-8
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_EQ(resultsFileLine("Résultat des tests"), "R\xE9sultat des tests\r\n");
}

TEST(PageWindow, AnExerciseFileOpenedDuringTheRunReplacesTheExerciseOnceItsLineIsSaved) {
    Fixture f;
    f.events.post(ScriptedEvents::button(WindowButton::question));
    f.events.postAt(f.clock.now() + 100, ScriptedEvents::exercise("nom = \"Débutants\"\nbattues = [\n"));
    f.events.postAt(f.clock.now() + 200, ScriptedEvents::exercise(
        "nom = \"Débutants\"\nbattues = [\"2 temps réguliers\", \"3 temps réguliers\"]\n"));
    f.window.run();
    ASSERT_EQ(f.page.errors.size(), 1u);  // the broken file, told; the exercise went on
    ASSERT_TRUE(f.window.nextExercise());
    EXPECT_EQ(f.window.nextExercise()->name, "Débutants");
    EXPECT_EQ(f.window.nextExercise()->battues.size(), 2u);
    EXPECT_EQ(f.page.lines.size(), 1u);
    EXPECT_FALSE(f.window.closed());
    EXPECT_EQ(f.page.closes, 0);
}

// A replay of the closed question lights its ticks on the answer's drawing, by their index in
// the layout's list of that drawing's ticks, and puts the light out at the end.
TEST(PageWindow, AReplayOfTheClosedQuestionLightsItsTicksOnTheAnswersDrawing) {
    Fixture f;
    constexpr int metre = 5;  // "3 temps réguliers": one tick for each of its three beats
    f.nextQuestionIs(metre);
    f.events.post(ScriptedEvents::button(WindowButton::question));
    f.events.postAt(f.clock.now() + 100, pressOnCell(metre));
    f.events.postAt(f.clock.now() + 1000, ScriptedEvents::button(WindowButton::speaker));
    f.events.postAt(f.clock.now() + 30000, ScriptedEvents::button(WindowButton::quit));
    f.window.run();
    ASSERT_EQ(f.exercise().record().nbjustes, 1);
    std::set<int> ticks_lit;
    for (const auto& [cell, tick] : f.page.lights) {
        EXPECT_EQ(cell, metre - 1);
        if (tick != light_off) ticks_lit.insert(tick);
    }
    EXPECT_EQ(ticks_lit, (std::set<int>{0, 1, 2}));
    ASSERT_FALSE(f.page.lights.empty());
    EXPECT_EQ(f.page.lights.back().second, light_off);
}

TEST(PageWindow, ATeachersExerciseVeilsTheDrawingsItDoesNotAsk) {
    ExerciseSettings settings;
    settings.name = "Deux";
    settings.battues = {2, 3};
    Fixture f(settings);
    for (int cell = 1; cell <= board_cells; ++cell)
        EXPECT_EQ(f.page.asked[cell - 1], cell == 2 || cell == 3) << cell;
    EXPECT_NE(f.page.title.find("Deux"), std::string::npos);
}

}  // namespace
}  // namespace battues::web
