// The press benchmarks' metre fit (bench/metre_fit): the playing units it looks for must be the
// ones the exercise draws, with a teacher's tempo range too, or its questions go unfitted.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "bench/metre_fit.h"
#include "rhythm/metre_catalogue.h"
#include "rhythm/rhythm_player.h"
#include "tests/support/virtual_clock.h"

namespace battues {
namespace {

using testing::VirtualClock;

// Every playing unit the core's draw gives metre `metre`, over many clock readings.
std::set<int> drawnUnits(int metre, const std::optional<TempoRange>& range) {
    std::set<int> units;
    for (std::int64_t reading = 0; reading < 3000; ++reading) {
        VirtualClock clock(reading * 7919);
        CurrentMetre current;
        posepro(metre, current, clock, range);
        units.insert(playingUnit(current.unite));
    }
    return units;
}

TEST(MetreFitUnits, AreTheUnitsTheExerciseDrawsWithOrWithoutARange) {
    const std::optional<TempoRange> ranges[] = {std::nullopt, TempoRange{100, 132}, TempoRange{40, 208},
                                                TempoRange{132, 132}, TempoRange{61, 62}};
    for (const auto& range : ranges)
        for (int metre = 1; metre <= metre_count; ++metre) {
            SCOPED_TRACE(::testing::Message() << "metre " << metre << " range "
                                            << (range ? range->lowest : 0) << "-" << (range ? range->highest : 0));
            const std::vector<int> units = bench::possibleUnits(metre, range);
            EXPECT_EQ(std::set<int>(units.begin(), units.end()), drawnUnits(metre, range));
            EXPECT_TRUE(std::is_sorted(units.begin(), units.end()));
        }
}

struct RangeCase {
    int metre;
    TempoRange range;
    std::vector<int> units;
};

TEST(MetreFitUnits, OfARangeAreItsMarksBeatsOrThirds) {
    // 60000 / mark (a third of it for metre 2), / 1.114, to the nearest ms.
    const RangeCase cases[] = {
        {16, {100, 132}, {408, 427, 449, 464, 481, 499, 518, 539}},
        {2, {100, 132}, {136, 142, 150, 155, 160, 166, 173, 180}},
        {16, {132, 132}, {408}},
        {1, {200, 208}, {259, 269}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.metre);
        EXPECT_EQ(bench::possibleUnits(each.metre, each.range), each.units);
    }
    // A range holding none of the program's marks leaves the metre's own, as the draw does.
    EXPECT_EQ(bench::possibleUnits(16, TempoRange{61, 62}), bench::possibleUnits(16));
}

// Clicks of metre `metre` played at `unit_ms`, its first `count` notes.
std::vector<bench::HeardClick> played(int metre, int unit_ms, std::size_t count) {
    std::vector<bench::HeardClick> clicks;
    const auto schedule = bench::playbackSchedule(metre);
    for (std::size_t k = 0; k < count; ++k)
        clicks.push_back({1000.0 + schedule[k].units * static_cast<double>(unit_ms), schedule[k].note});
    return clicks;
}

TEST(MetreFit, FitsAQuestionAtARangesTempoOutsideTheMetresOwn) {
    // "5 temps 2+3" at 132 a minute, as an exercise of [100, 132] may draw it; its own marks
    // end at 126.
    const auto clicks = played(16, 408, 11);
    const auto without = bench::fitTrailingMetre(clicks);
    EXPECT_FALSE(without && without->fit.unit_ms == 408);
    const auto with = bench::fitTrailingMetre(clicks, TempoRange{100, 132});
    ASSERT_TRUE(with);
    EXPECT_EQ(with->first, 0u);
    EXPECT_EQ(with->fit.metre, 16);
    EXPECT_EQ(with->fit.unit_ms, 408);
    EXPECT_EQ(with->fit.clicks, clicks.size());
    EXPECT_LT(with->fit.max_abs_ms, 1e-9);
}

}  // namespace
}  // namespace battues
