#pragma once
// Each pupil at a glance: how many exercises, the last, best and mean marks, and the trend.

#include <cstdint>
#include <optional>
#include <vector>

#include "summary/class_results.h"
#include "summary/exercise_table.h"

namespace battues::summary {

// The trend is the slope of the marks over this many of the pupil's last marked exercises.
inline constexpr std::size_t trend_exercises = 10;
// Fewer marks than this say nothing of a trend: two or three exercises are chance.
inline constexpr std::size_t fewest_marks_for_a_trend = 5;
// A slope below this, in marks per exercise, is steady.
inline constexpr double steady_trend = 0.1;

struct PupilSummary {
    std::int32_t pupil = 0;
    std::int32_t exercises = 0;
    std::optional<double> lastGrade;
    std::optional<double> bestGrade;
    std::optional<double> meanGrade;
    std::optional<double> trend;  // marks per exercise (least squares); needs five marks
};

// The trend of marks in date order: the slope over their last trend_exercises, or nothing
// with fewer than fewest_marks_for_a_trend.
std::optional<double> markTrend(const std::vector<double>& marks);

// One summary per pupil of `results`, over the exercises the filter's dates keep (its pupil is
// not used: the summary shows the whole class).
std::vector<PupilSummary> summarisePupils(const ClassResults& results, const TableFilter& filter);

}  // namespace battues::summary
