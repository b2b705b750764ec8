// The beat lights on the Win32 window: a replay of a closed question lights each click's tick
// on the answer's drawing at the moment it is heard; an open question shows none, and a stop
// takes the light away.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "board/board_geometry.h"
#include "tests/windows/form_fixture.h"
#include "windows/window/board_ticks.h"

namespace battues {
namespace {

using testing::FormFixture;

// Asks metre m and gives it up, so that the question is closed over its drawing.
void closedQuestionOf(FormFixture& f, int m) {
    f.nextQuestionIs(m);
    f.clickAt(f.clock.now() + 10, *f.form.BitBtn3);
    f.click(*f.form.BitBtn1);
    ASSERT_TRUE(f.form.Image1->highlightVisible());
    f.port.clear();
}

TEST(FormLights, AReplayOfAClosedQuestionLightsEachNoteOnItsTickWhenHeard) {
    FormFixture f;
    closedQuestionOf(f, 16);  // "5 temps 2+3": 84 60 72 60 60
    // Halfway through each of the first notes' waits, the light of that note is shown.
    std::vector<std::optional<BeatLight>> seen;
    const int unit = playingUnit(f.form.exercise().metre().unite);
    const std::int64_t start = f.clock.now();
    for (int k = 0; k < 5; ++k)
        f.clock.at(start + k * unit + unit / 2, [&] { seen.push_back(f.form.Image1->light()); });
    f.clickAt(start + 5 * unit + unit / 2, *f.form.BitBtn1);  // a new question ends the replay
    f.clickAt(start + 5 * unit + unit / 2 + 10, *f.form.BitBtn3);
    f.key('R');
    ASSERT_EQ(seen.size(), 5u);
    const win32::CellTicks& ticks = win32::cellTicks(16);
    ASSERT_EQ(ticks.count, 5u);
    const double radii[] = {beat_light::cycle_radius, beat_light::plain_radius,
                            beat_light::group_radius, beat_light::plain_radius,
                            beat_light::plain_radius};
    for (std::size_t k = 0; k < 5; ++k) {
        ASSERT_TRUE(seen[k].has_value()) << k;
        EXPECT_DOUBLE_EQ(seen[k]->x, ticks.ticks[k].x) << k;
        EXPECT_DOUBLE_EQ(seen[k]->y, ticks.ticks[k].y) << k;
        EXPECT_DOUBLE_EQ(seen[k]->radius, radii[k]) << k;
    }
    // Each tick of the drawing lies on its card.
    const board::CellFrame card = board::cellFrame(16);
    for (std::size_t k = 0; k < ticks.count; ++k) {
        EXPECT_GE(ticks.ticks[k].x, card.left);
        EXPECT_LE(ticks.ticks[k].x, card.right);
        EXPECT_GE(ticks.ticks[k].y, card.top);
        EXPECT_LE(ticks.ticks[k].y, card.bottom);
    }
    // The new question hid the highlight, and the light with it.
    EXPECT_FALSE(f.form.Image1->light().has_value());
}

TEST(FormLights, TheLightIsPaintedOrangeOnTheBoard) {
    FormFixture f;
    closedQuestionOf(f, 10);
    std::optional<testing::Snapshot> shot;
    const int unit = playingUnit(f.form.exercise().metre().unite);
    f.clock.at(f.clock.now() + unit / 2, [&] { shot = testing::snapshotOf(f.form.Image1->window()); });
    f.clickAt(f.clock.now() + unit / 2 + 5, *f.form.BitBtn1);
    f.clickAt(f.clock.now() + unit / 2 + 15, *f.form.BitBtn3);
    f.key('R');
    ASSERT_TRUE(shot.has_value());
    const win32::TickPlace& first = win32::cellTicks(10).ticks[0];
    EXPECT_EQ(shot->at(static_cast<int>(std::lround(first.x)), static_cast<int>(std::lround(first.y))),
              0xFF8C00u);
}

TEST(FormLights, AnOpenQuestionShowsNoLightAndAStopTakesItAway) {
    FormFixture f;
    f.nextQuestionIs(25);
    bool lit_while_open = false;
    for (int t = 100; t < 3000; t += 100)
        f.clock.at(f.clock.now() + t, [&] { lit_while_open |= f.form.Image1->light().has_value(); });
    f.key('R', false);  // hidden loudspeaker: nothing
    f.clickAt(f.clock.now() + 3000, *f.form.BitBtn3);
    f.click(*f.form.BitBtn1);
    EXPECT_FALSE(lit_while_open);
    // A replay stopped by a press on the board ends with no light.
    const int unit = playingUnit(f.form.exercise().metre().unite);
    bool lit = false;
    f.clock.at(f.clock.now() + unit / 2, [&] { lit = f.form.Image1->light().has_value(); });
    f.pressCellAt(f.clock.now() + unit + unit / 2, 1);
    f.key('R');
    EXPECT_TRUE(lit);
    EXPECT_FALSE(f.form.Image1->light().has_value());
}

}  // namespace
}  // namespace battues
