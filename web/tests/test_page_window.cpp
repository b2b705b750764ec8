#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "web/tests/page_window_fixture.h"

namespace battues::web {
namespace {

using namespace page_testing;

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
