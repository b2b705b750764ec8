/*
 * Checks a draw that steps a 32-bit seed once and scales it to the range 0 to n - 1, and a variant
 * that takes its seed from the UTC clock. Scripted readings show that each clock draw takes one
 * reading, so equal readings repeat the outcome.
 */
#include <gtest/gtest.h>

#include "common/random_draw.h"
#include "tests/support/virtual_clock.h"

namespace battues {
namespace {

TEST(RandomDraw, FollowsTheLinearCongruentialStepOnKnownSeeds) {
    struct Case {
        std::uint32_t seed;
        int n;
        int outcome;
    };
    // Outcomes computed independently from seed' = seed * 134775813 + 1 mod 2^32, (seed' * n) >> 32.
    const Case cases[] = {{0, 30, 0},         {1, 30, 0},         {36000000, 30, 24},
                          {86399999, 24, 17}, {12345678, 14, 8},  {50000000, 28, 27},
                          {0xFFFFFFFFu, 30, 29}};
    // Seed 1 becomes 134775814; times 30 that is 4043274420, still below 2^32, so the outcome is
    // 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(drawFromSeed(c.seed, c.n), c.outcome);
    }
}

TEST(RandomDraw, EqualClockReadingsGiveEqualOutcomes) {
    testing::VirtualClock clock;
    clock.scriptUtcReadings({4242, 4242, 4243});
    const int first = clockSeededDraw(clock, 30);
    EXPECT_EQ(clockSeededDraw(clock, 30), first);
    EXPECT_EQ(clock.utcReadingCount(), 2);
    const int third = clockSeededDraw(clock, 30);
    EXPECT_EQ(third, drawFromSeed(4243, 30));
}

TEST(RandomDraw, OutcomesStayWithinRange) {
    for (std::uint32_t seed = 0; seed < 100000; seed += 7) {
        const int outcome = drawFromSeed(seed, 24);
        ASSERT_GE(outcome, 0);
        ASSERT_LT(outcome, 24);
    }
}

}  // namespace
}  // namespace battues
