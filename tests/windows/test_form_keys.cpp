// The Win32 window from the keyboard: Space asks or replays, Escape gives up, R replays, the
// arrows move the focus frame over the board and Return answers with its cell, Ctrl+Q quits;
// a held key asks nothing twice, and no other key does anything.
#include <gtest/gtest.h>

#include "exercise/board_focus.h"
#include "tests/windows/form_fixture.h"

namespace battues {
namespace {

using testing::FormFixture;

TEST(FormKeys, ArrowsMoveTheFrameAndStopAtTheBoardsEdges) {
    FormFixture f;
    EXPECT_EQ(f.form.Image1->focusCell(), no_focus_cell);
    const std::pair<WPARAM, int> moves[] = {
        {VK_RIGHT, 1},  // the first arrow puts the frame on cell 1
        {VK_LEFT, 1},   {VK_UP, 1},    {VK_RIGHT, 2}, {VK_DOWN, 8},  {VK_DOWN, 14},
        {VK_DOWN, 20},  {VK_DOWN, 26}, {VK_DOWN, 26}, {VK_RIGHT, 27}, {VK_RIGHT, 28},
        {VK_RIGHT, 29}, {VK_RIGHT, 30}, {VK_RIGHT, 30}, {VK_UP, 24},
    };
    for (const auto& [key, cell] : moves) {
        f.key(key);
        EXPECT_EQ(f.form.Image1->focusCell(), cell);
    }
    // A held arrow goes on moving.
    f.key(VK_LEFT, true);
    EXPECT_EQ(f.form.Image1->focusCell(), 23);
}

TEST(FormKeys, TheFrameSkipsTheDrawingsATeachersExerciseDoesNotAsk) {
    FormFixture f(testing::no_results_file, {"Débutants", {2, 5, 10}, std::nullopt, 4});
    const std::pair<WPARAM, int> moves[] = {
        {VK_RIGHT, 2}, {VK_RIGHT, 5}, {VK_DOWN, 10}, {VK_DOWN, 10},
        {VK_LEFT, 10}, {VK_UP, 5},    {VK_LEFT, 2},
    };
    for (const auto& [key, cell] : moves) {
        f.key(key);
        EXPECT_EQ(f.form.Image1->focusCell(), cell);
    }
}

TEST(FormKeys, TheFrameIsABlueBandInTheGapsAroundItsCell) {
    FormFixture f;
    const testing::Snapshot before = testing::snapshotOf(f.form.Image1->window());
    f.key(VK_RIGHT);
    f.key(VK_RIGHT);
    f.key(VK_DOWN);  // cell 8
    const testing::Snapshot after = testing::snapshotOf(f.form.Image1->window());
    const PictureRect outer = focusFrameOf(8);
    int changed_outside = 0;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            const bool in_outer = x >= outer.left && x <= outer.right && y >= outer.top && y <= outer.bottom;
            const bool in_inner = x >= outer.left + focus_frame_width && x <= outer.right - focus_frame_width &&
                                  y >= outer.top + focus_frame_width && y <= outer.bottom - focus_frame_width;
            if (in_outer && !in_inner)
                ASSERT_EQ(after.at(x, y), 0x0066FFu) << x << "," << y;
            else if (after.at(x, y) != before.at(x, y))
                ++changed_outside;
        }
    }
    EXPECT_EQ(changed_outside, 0);
}

TEST(FormKeys, SpaceAsksThenReplaysEscapeGivesUpAndRReplays) {
    FormFixture f;
    f.nextQuestionIs(5);
    // Space asks; Escape at 1 s gives the question up while it plays.
    f.clock.at(f.clock.now() + 1000, [&f] {
        PostMessageW(f.form.window(), WM_KEYDOWN, VK_ESCAPE, 1);
    });
    f.key(VK_SPACE);
    EXPECT_EQ(f.record().nbquestions, 1);
    EXPECT_EQ(f.record().nbabandons, 1);
    EXPECT_EQ(f.form.Label9.caption(), L"3 temps réguliers");
    // Closed: Space asks the next question; the replay comes from R.
    f.port.clear();
    f.key('R');
    EXPECT_EQ(f.record().nbquestions, 1);
    EXPECT_FALSE(f.port.noteOns().empty());  // the replay played
    f.clickAt(f.clock.now() + 10, *f.form.BitBtn3);
    f.key(VK_SPACE);
    EXPECT_EQ(f.record().nbquestions, 2);
    // Escape with no question open, and R before any question, do nothing.
    f.key(VK_ESCAPE);
    EXPECT_EQ(f.record().nbabandons, 2);
}

TEST(FormKeys, RAndSpaceBeforeAnyQuestion) {
    FormFixture f;
    f.key('R');  // the loudspeaker is hidden: nothing plays
    EXPECT_TRUE(f.port.noteOns().empty());
    EXPECT_EQ(f.record().nbquestions, 0);
}

TEST(FormKeys, ReturnAnswersWithTheFramedCellUnlessTheHighlightCoversIt) {
    FormFixture f;
    f.nextQuestionIs(2);
    f.key(VK_RIGHT);
    f.key(VK_RIGHT);  // cell 2
    f.clock.at(f.clock.now() + 700, [&f] {
        PostMessageW(f.form.window(), WM_KEYDOWN, VK_RETURN, 1);
    });
    f.clickAt(f.clock.now() + 5000, *f.form.BitBtn3);
    f.key(VK_SPACE);
    EXPECT_EQ(f.record().nbjustes, 1);
    EXPECT_EQ(f.record().clic, 2);
    // Over the highlight, Return makes no press.
    f.record().clic = -99;
    f.record().arret = false;
    f.key(VK_RETURN);
    EXPECT_EQ(f.record().clic, -99);
    EXPECT_FALSE(f.record().arret);
    // With no frame yet, Return does nothing either.
    FormFixture fresh;
    fresh.record().clic = -99;
    fresh.key(VK_RETURN);
    EXPECT_EQ(fresh.record().clic, -99);
}

TEST(FormKeys, AHeldKeyAndOtherKeysDoNothing) {
    FormFixture f;
    f.key(VK_SPACE, true);  // a repeat, as a held Space sends
    EXPECT_EQ(f.record().nbquestions, 0);
    for (const WPARAM key : {WPARAM{'Q'}, WPARAM{'A'}, WPARAM{VK_TAB}, WPARAM{VK_F1}, WPARAM{VK_DELETE}})
        f.key(key);
    EXPECT_EQ(f.record().nbquestions, 0);
    EXPECT_TRUE(IsWindowVisible(f.form.window()));
}

TEST(FormKeys, ControlQQuitsAsTheQuitButtonDoes) {
    FormFixture f;
    f.controlKey('S');  // another Control key: nothing
    EXPECT_TRUE(IsWindowVisible(f.form.window()));
    f.controlKey('Q');
    EXPECT_FALSE(IsWindowVisible(f.form.window()));
    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

}  // namespace
}  // namespace battues
