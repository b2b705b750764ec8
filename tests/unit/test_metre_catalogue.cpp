#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "common/random_draw.h"
#include "rhythm/metre_catalogue.h"
#include "tests/support/virtual_clock.h"

namespace battues {
namespace {

using testing::VirtualClock;

struct MarkRange {
    int first_metre, last_metre, lowest, highest;
    bool third;
};

TEST(MetreCatalogue, EveryDrawGivesAMarkOfTheMetresRangeAndItsExactUnit) {
    const MarkRange ranges[] = {{1, 1, 69, 120, false},   {2, 9, 69, 120, true},
                                {10, 10, 69, 120, false}, {11, 15, 58, 116, true},
                                {16, 30, 40, 126, false}};
    const std::set<int> table(tempos.begin() + 1, tempos.end());
    for (const auto& range : ranges) {
        for (int metre = range.first_metre; metre <= range.last_metre; ++metre) {
            SCOPED_TRACE(metre);
            std::set<int> marks_seen;
            for (std::int64_t reading = 0; reading < 3000; ++reading) {
                VirtualClock clock(reading * 7919);
                CurrentMetre current;
                posepro(metre, current, clock);
                const double beat = range.third ? current.unite / third_unit_factor : current.unite;
                const int mark = static_cast<int>(std::lround(60000.0 / beat));
                ASSERT_TRUE(table.count(mark)) << mark;
                ASSERT_GE(mark, range.lowest);
                ASSERT_LE(mark, range.highest);
                const double expected =
                    range.third ? (60000.0 / mark) * 0.3333333333333333 : 60000.0 / mark;
                ASSERT_EQ(current.unite, expected);  // bit for bit
                ASSERT_EQ(current.motif, metreEntry(metre).pattern);
                marks_seen.insert(mark);
            }
            EXPECT_EQ(marks_seen.size(), static_cast<std::size_t>(metreEntry(metre).draw_size));
            EXPECT_EQ(*marks_seen.begin(), range.lowest);
            EXPECT_EQ(*marks_seen.rbegin(), range.highest);
        }
    }
}

// A UTC reading whose draw over n gives outcome r.
std::int64_t readingFor(int n, int r) {
    for (std::int64_t reading = 0;; ++reading)
        if (drawFromSeed(static_cast<std::uint32_t>(reading), n) == r) return reading;
}

TEST(MetreCatalogue, KnownUnits) {
    struct Case {
        int metre, outcome;
        double unite;
    };
    const Case cases[] = {
        {1, 13, 500.0},                          // position 27, mark 120
        {1, 0, 60000.0 / 69},                    // position 14, mark 69: 869.565...
        {5, 13, 500.0 * 0.3333333333333333},     // 166.666...
        {5, 0, (60000.0 / 69) * 0.3333333333333333},  // 289.855...
        {16, 0, 1500.0},                         // position 1, mark 40
        {30, 27, 60000.0 / 126},                 // position 28, mark 126
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metre);
        VirtualClock clock;
        clock.scriptUtcReadings({readingFor(metreEntry(c.metre).draw_size, c.outcome)});
        CurrentMetre current;
        posepro(c.metre, current, clock);
        EXPECT_DOUBLE_EQ(current.unite, c.unite);
    }
    EXPECT_NEAR(60000.0 / 69, 869.565, 0.001);
    EXPECT_NEAR(500.0 * 0.3333333333333333, 166.6667, 0.0001);
}

TEST(MetreCatalogue, IndexOutsideTheCatalogueChangesNothingAndDrawsNothing) {
    for (int index : {0, 31, 100, -1}) {
        SCOPED_TRACE(index);
        VirtualClock clock;
        CurrentMetre current{"1312", 123.25};
        posepro(index, current, clock);
        EXPECT_EQ(current.motif, "1312");
        EXPECT_EQ(current.unite, 123.25);
        EXPECT_EQ(clock.utcReadingCount(), 0);
        EXPECT_EQ(nombattue(index), "");
    }
}

TEST(MetreCatalogue, NamesAndPatterns) {
    EXPECT_EQ(nombattue(1), "1 temps");
    EXPECT_EQ(nombattue(2), "2 temps réguliers");
    EXPECT_EQ(nombattue(16), "5 temps 2+3");
    EXPECT_EQ(nombattue(19), "6 temps 3+3");
    EXPECT_EQ(nombattue(30), "12 temps 3+3+3+3");
    for (int metre = 1; metre <= metre_count; ++metre) {
        SCOPED_TRACE(metre);
        const std::string name = nombattue(metre);
        const std::string pattern = metreEntry(metre).pattern;
        // The number before "temps" is the number of notes in one cycle.
        int notes = 0;
        for (std::size_t i = 0; i + 1 < pattern.size(); i += 2) notes += pattern[i] - '0';
        EXPECT_EQ(std::stoi(name), notes);
        EXPECT_EQ(name.substr(name.find(' '), 6), " temps");
    }
}

TEST(MetreCatalogue, SameMillisecondSameTempo) {
    VirtualClock clock;
    clock.scriptUtcReadings({55555, 55555});
    CurrentMetre a, b;
    posepro(20, a, clock);
    posepro(20, b, clock);
    EXPECT_EQ(a.unite, b.unite);
}

// A teacher's range replaces each metre's own: every mark drawn is one of the program's marks
// within it, each of them comes up, and a metre counted in thirds keeps its third unit.
TEST(MetreCatalogue, ARangeDrawsOnlyTheProgramsMarksWithinIt) {
    struct Case {
        TempoRange range;
        std::set<int> marks;
    };
    const Case cases[] = {
        {{60, 96}, {60, 63, 66, 69, 72, 76, 80, 84, 88, 92, 96}},
        {{40, 40}, {40}},
        {{199, 208}, {200, 208}},
        {{61, 63}, {63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.lowest);
        std::vector<int> positions = markPositionsWithin(c.range);
        std::set<int> listed;
        for (int position : positions) listed.insert(tempos[static_cast<std::size_t>(position)]);
        EXPECT_EQ(listed, c.marks);
        for (int metre : {1, 2, 11, 16, 30}) {
            SCOPED_TRACE(metre);
            const bool third = metreEntry(metre).unit == UnitKind::Third;
            std::set<int> seen;
            for (std::int64_t reading = 0; reading < 600; ++reading) {
                VirtualClock clock(reading * 7919);
                CurrentMetre current;
                posepro(metre, current, clock, c.range);
                const double beat = third ? current.unite / third_unit_factor : current.unite;
                const int mark = static_cast<int>(std::lround(60000.0 / beat));
                ASSERT_TRUE(c.marks.count(mark)) << mark;
                ASSERT_EQ(current.unite, third ? (60000.0 / mark) * third_unit_factor
                                               : 60000.0 / mark);
                ASSERT_EQ(current.motif, metreEntry(metre).pattern);
                seen.insert(mark);
            }
            EXPECT_EQ(seen, c.marks);
        }
    }
}

TEST(MetreCatalogue, ARangeTakesOneClockSeededDrawOverItsMarks) {
    // Range 60..96 holds positions 11..21: outcome r of a draw over 11 is position 11 + r.
    const TempoRange range{60, 96};
    for (const auto& [outcome, mark] : {std::pair{0, 60}, std::pair{4, 72}, std::pair{10, 96}}) {
        SCOPED_TRACE(outcome);
        VirtualClock clock;
        clock.scriptUtcReadings({readingFor(11, outcome)});
        CurrentMetre current;
        posepro(10, current, clock, range);
        EXPECT_EQ(current.unite, 60000.0 / mark);
        EXPECT_EQ(clock.utcReadingCount(), 1);
    }
}

TEST(MetreCatalogue, MetresAreFoundByTheirExactNames) {
    for (int metre = 1; metre <= metre_count; ++metre) EXPECT_EQ(metreNamed(nombattue(metre)), metre);
    for (const char* name : {"", "7 temps", "2 temps reguliers", "2 temps réguliers ", "1 Temps"})
        EXPECT_EQ(metreNamed(name), 0) << name;
}

}  // namespace
}  // namespace battues
