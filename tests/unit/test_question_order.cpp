#include <gtest/gtest.h>

#include <algorithm>

#include "common/random_draw.h"
#include "exercise/question_order.h"
#include "tests/support/virtual_clock.h"

namespace battues {
namespace {

using testing::VirtualClock;

// The UTC reading whose draw over n gives slot `slot` (1-based).
std::int64_t readingForSlot(int n, int slot, std::int64_t from = 0) {
    for (std::int64_t reading = from;; ++reading)
        if (drawFromSeed(static_cast<std::uint32_t>(reading), n) + 1 == slot) return reading;
}

TEST(QuestionOrder, BuildForOneTakesASingleDraw) {
    VirtualClock clock(1000, 1);
    QuestionOrder ordre{};
    std::int32_t rang = 7;
    permute(1, ordre, rang, clock);
    EXPECT_EQ(ordre[1], 1);
    for (int slot = 2; slot <= 40; ++slot) EXPECT_EQ(ordre[slot], 100);
    EXPECT_EQ(rang, 1);
    EXPECT_EQ(clock.utcReadingCount(), 1);
}

TEST(QuestionOrder, BuildForTwoRefusesTheSameSlotAndFillsTheOther) {
    const std::int64_t first = readingForSlot(2, 2);
    VirtualClock clock;
    // The first reading draws slot 2; the next two draw slot 2 again and are refused.
    clock.scriptUtcReadings({first, first, first, readingForSlot(2, 1)});
    QuestionOrder ordre{};
    std::int32_t rang = 0;
    permute(2, ordre, rang, clock);
    EXPECT_EQ(ordre[2], 1);
    EXPECT_EQ(ordre[1], 2);
    EXPECT_EQ(clock.utcReadingCount(), 4);
}

TEST(QuestionOrder, TakenSlotProbesUpwardAndWrapsFromThirtyToOne) {
    // Values 1..29 land in their drawn slots 2..30; value 30 draws slot 29, finds 29 and 30
    // taken and wraps to slot 1, never to slot 31.
    std::vector<std::int64_t> readings;
    for (int slot = 2; slot <= 30; ++slot) readings.push_back(readingForSlot(30, slot));
    readings.push_back(readingForSlot(30, 29));
    VirtualClock clock;
    clock.scriptUtcReadings(readings);
    QuestionOrder ordre{};
    std::int32_t rang = 0;
    permute(30, ordre, rang, clock);
    for (int slot = 2; slot <= 30; ++slot) EXPECT_EQ(ordre[slot], slot - 1);
    EXPECT_EQ(ordre[1], 30);
    EXPECT_EQ(ordre[31], 100);
}

TEST(QuestionOrder, ThirtyValuesGiveAPermutationAndEmptySpareSlots) {
    for (std::int64_t start : {0LL, 123456LL, 86'399'000LL}) {
        for (std::int64_t step : {1LL, 16LL}) {  // fine and coarse clock steps both end
            SCOPED_TRACE(start + step);
            VirtualClock clock(start, step);
            QuestionOrder ordre{};
            std::int32_t rang = 9;
            permute(30, ordre, rang, clock);
            std::vector<int> values(ordre.begin() + 1, ordre.begin() + 31);
            std::sort(values.begin(), values.end());
            for (int i = 0; i < 30; ++i) EXPECT_EQ(values[i], i + 1);
            for (int slot = 31; slot <= 40; ++slot) EXPECT_EQ(ordre[slot], 100);
            EXPECT_EQ(rang, 1);
            EXPECT_GE(clock.utcReadingCount(), 30);
        }
    }
}

TEST(QuestionOrder, SameClockReadingsGiveTheSameOrder) {
    VirtualClock a(5'000'000, 3), b(5'000'000, 3);
    QuestionOrder first{}, second{};
    std::int32_t rang = 0;
    permute(30, first, rang, a);
    permute(30, second, rang, b);
    EXPECT_EQ(first, second);
    VirtualClock c(5'000'001, 3);
    QuestionOrder third{};
    permute(30, third, rang, c);
    EXPECT_NE(first, third);
}

}  // namespace
}  // namespace battues
