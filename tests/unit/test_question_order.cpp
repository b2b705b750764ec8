#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <vector>

#include "common/uniform_draw.h"
#include "exercise/question_order.h"

namespace battues {
namespace {

// Gives the listed start slots (1-based) as draws, in order, and counts the draws taken.
class ScriptedDraw final : public UniformDraw {
public:
    explicit ScriptedDraw(std::deque<int> slots) : slots_(std::move(slots)) {}
    int draw(int) override {
        ++draws;
        const int slot = slots_.front();
        slots_.pop_front();
        return slot - 1;
    }
    int draws = 0;

private:
    std::deque<int> slots_;
};

void expectPermutationOfThirty(const QuestionOrder& ordre) {
    std::vector<int> values(ordre.begin() + 1, ordre.begin() + 31);
    std::sort(values.begin(), values.end());
    for (int i = 0; i < 30; ++i) EXPECT_EQ(values[i], i + 1);
    for (int slot = 31; slot <= 40; ++slot) EXPECT_EQ(ordre[slot], 100);
}

TEST(QuestionOrder, BuildForOneTakesASingleDraw) {
    ScriptedDraw draw({1});
    QuestionOrder ordre{};
    std::int32_t rang = 7;
    permute(1, ordre, rang, draw);
    EXPECT_EQ(ordre[1], 1);
    for (int slot = 2; slot <= 40; ++slot) EXPECT_EQ(ordre[slot], 100);
    EXPECT_EQ(rang, 1);
    EXPECT_EQ(draw.draws, 1);
}

TEST(QuestionOrder, BuildForTwoRefusesTheSameSlotAndFillsTheOther) {
    // Slot 2 for the first value; slot 2 twice more is refused; slot 1 for the second.
    ScriptedDraw draw({2, 2, 2, 1});
    QuestionOrder ordre{};
    std::int32_t rang = 0;
    permute(2, ordre, rang, draw);
    EXPECT_EQ(ordre[2], 1);
    EXPECT_EQ(ordre[1], 2);
    EXPECT_EQ(draw.draws, 4);
}

TEST(QuestionOrder, TakenSlotProbesUpwardAndWrapsFromThirtyToOne) {
    // Values 1..29 land in their drawn slots 2..30; value 30 draws slot 29, finds 29 and 30
    // taken and wraps to slot 1, never to slot 31.
    std::deque<int> slots;
    for (int slot = 2; slot <= 30; ++slot) slots.push_back(slot);
    slots.push_back(29);
    ScriptedDraw draw(slots);
    QuestionOrder ordre{};
    std::int32_t rang = 0;
    permute(30, ordre, rang, draw);
    for (int slot = 2; slot <= 30; ++slot) EXPECT_EQ(ordre[slot], slot - 1);
    EXPECT_EQ(ordre[1], 30);
    EXPECT_EQ(ordre[31], 100);
}

TEST(QuestionOrder, SeededGeneratorGivesAKnownPermutation) {
    QuestionOrder first{}, second{}, other{};
    std::int32_t rang = 9;
    SeededDraw a(2024), b(2024), c(2025);
    permute(30, first, rang, a);
    EXPECT_EQ(rang, 1);
    permute(30, second, rang, b);
    permute(30, other, rang, c);
    expectPermutationOfThirty(first);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

TEST(QuestionOrder, EntropySeededBuildsDiffer) {
    QuestionOrder first{}, second{};
    std::int32_t rang = 0;
    SeededDraw a(entropySeed()), b(entropySeed());
    permute(30, first, rang, a);
    permute(30, second, rang, b);
    expectPermutationOfThirty(first);
    expectPermutationOfThirty(second);
    // Two orders of 30 agree by chance with probability 1/30!.
    EXPECT_NE(first, second);
}

// Over many builds each metre is asked at each position about equally often, and the next
// question is not the neighbouring cell of the last one far more often than probing explains.
TEST(QuestionOrder, ManyBuildsSpreadEveryMetreOverEveryPosition) {
    constexpr int builds = 6000;
    constexpr int expected = builds / 30;  // per metre and position
    // Five standard deviations of a count with mean 200: a correct build passes with
    // overwhelming probability; a build that favours some positions fails.
    constexpr int tolerance = 70;
    std::array<std::array<int, 30>, 30> at{};
    int neighbour_steps = 0;
    SeededDraw draw(7);
    for (int b = 0; b < builds; ++b) {
        QuestionOrder ordre{};
        std::int32_t rang = 0;
        permute(30, ordre, rang, draw);
        for (int slot = 1; slot <= 30; ++slot) ++at[ordre[slot] - 1][slot - 1];
        for (int slot = 1; slot < 30; ++slot)
            if (std::abs(ordre[slot + 1] - ordre[slot]) == 1) ++neighbour_steps;
    }
    for (int metre = 0; metre < 30; ++metre)
        for (int position = 0; position < 30; ++position)
            EXPECT_NEAR(at[metre][position], expected, tolerance)
                << "metre " << metre + 1 << " at position " << position + 1;
    // Chance alone would give 2/30 of the steps. The build sends a value whose drawn slot is
    // taken to the first empty slot after it, which is often where the previous value went
    // + 1: that raises the share to about 0.123 (measured over 20,000 builds). The old
    // clock-seeded build walked along the board: a share close to 1.
    const double share = static_cast<double>(neighbour_steps) / (builds * 29);
    EXPECT_GT(share, 0.10);
    EXPECT_LT(share, 0.15);
}

// Rounds of a teacher's set, over many seeds: each round holds the set's metres once, the rest
// of the slots empty, and never starts with the metre asked last unless it is the only one.
TEST(QuestionOrder, ARoundOfASetHoldsEachMetreOnceAndNeverStartsWithThePrevious) {
    struct Case {
        std::vector<std::int32_t> battues;
        std::int32_t previous;
    };
    const Case cases[] = {{{2, 5, 10}, 0}, {{2, 5, 10}, 5}, {{3, 4}, 4}, {{7}, 7},
                          {{30, 1, 16, 22, 9}, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous);
        std::vector<std::int32_t> sorted = c.battues;
        std::sort(sorted.begin(), sorted.end());
        const int n = static_cast<int>(c.battues.size());
        for (std::uint64_t seed = 0; seed < 300; ++seed) {
            SeededDraw draw(seed);
            QuestionOrder ordre{};
            std::int32_t rang = 9;
            shuffleRound(c.battues, c.previous, ordre, rang, draw);
            EXPECT_EQ(rang, 1);
            std::vector<std::int32_t> round(ordre.begin() + 1, ordre.begin() + 1 + n);
            if (n > 1) {
                EXPECT_NE(round[0], c.previous) << seed;
            }
            std::sort(round.begin(), round.end());
            EXPECT_EQ(round, sorted) << seed;
            for (int slot = n + 1; slot <= order_slots; ++slot) EXPECT_EQ(ordre[slot], 100);
        }
    }
}

// Every order a round may take comes up, about equally often: for three metres after metre 5,
// the four orders that do not start with 5.
TEST(QuestionOrder, EveryAllowedOrderOfARoundComesUp) {
    constexpr int rounds = 4000;
    std::map<std::vector<std::int32_t>, int> seen;
    SeededDraw draw(11);
    for (int r = 0; r < rounds; ++r) {
        QuestionOrder ordre{};
        std::int32_t rang = 0;
        shuffleRound({2, 5, 10}, 5, ordre, rang, draw);
        ++seen[{ordre[1], ordre[2], ordre[3]}];
    }
    EXPECT_EQ(seen.size(), 4u);
    // A count of mean 1000 out of 4000: five standard deviations are about 137.
    for (const auto& [order, count] : seen) {
        EXPECT_NE(order[0], 5);
        EXPECT_NEAR(count, rounds / 4, 140) << order[0] << order[1] << order[2];
    }
}

}  // namespace
}  // namespace battues
