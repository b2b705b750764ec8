#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exercise/board_speech.h"
#include "exercise/outcome_speech.h"
#include "exercise/window_keys.h"
#include "web/tests/page_window_fixture.h"

// The page's window for a pupil with a screen reader: input while a metre plays, and what is told.
namespace battues::web {
namespace {

using namespace page_testing;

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

// A key taken during the wrong answer's signal, when no metre plays any more, acts once the
// signal is over: the window does not wait for the page to post something else first.
TEST(PageWindow, AKeyTakenDuringASignalActsWhenItEndsWithoutAnotherPost) {
    Fixture f;
    f.page.now = [&f] { return f.clock.now(); };
    f.nextQuestionIs(7);
    f.page.on_told = [&f](const std::string& text) {
        if (text.rfind("faux", 0) == 0) f.events.postAt(f.clock.now() + 100, ScriptedEvents::key("F1"));
    };
    f.events.post(ScriptedEvents::button(WindowButton::question));
    f.events.postAt(f.clock.now() + 300, pressOnCell(8));
    constexpr std::int64_t quit_after = 20000;
    f.events.postAt(f.clock.now() + quit_after, ScriptedEvents::button(WindowButton::quit));
    f.window.run();
    ASSERT_EQ(f.exercise().record().nbfausses, 1);
    std::vector<std::int64_t> keys_told;
    std::int64_t wrong_told = -1;
    for (std::size_t i = 0; i < f.page.spoken.size(); ++i) {
        if (f.page.spoken[i] == keysSpeech()) keys_told.push_back(f.page.told_at[i]);
        if (f.page.spoken[i].rfind("faux", 0) == 0) wrong_told = f.page.told_at[i];
    }
    ASSERT_EQ(keys_told.size(), 2u);  // at the start, and on F1
    ASSERT_GE(wrong_told, 0);
    // The signal lasts half a second; the quit comes 20 s after the question.
    EXPECT_LT(keys_told[1] - wrong_told, 2000);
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

}  // namespace
}  // namespace battues::web
