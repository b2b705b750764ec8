#include "summary/pupil_summary.h"

#include <algorithm>

namespace battues::summary {

namespace {

// Least-squares slope of the marks against their rank.
std::optional<double> slopeOf(const std::vector<double>& marks) {
    if (marks.size() < fewest_marks_for_a_trend) return std::nullopt;
    const double n = static_cast<double>(marks.size());
    double sum_x = 0;
    double sum_y = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        sum_x += static_cast<double>(i);
        sum_y += marks[i];
    }
    const double mean_x = sum_x / n;
    const double mean_y = sum_y / n;
    double covariance = 0;
    double variance = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const double dx = static_cast<double>(i) - mean_x;
        covariance += dx * (marks[i] - mean_y);
        variance += dx * dx;
    }
    return covariance / variance;
}

}  // namespace

std::optional<double> markTrend(const std::vector<double>& marks) {
    const std::size_t from = marks.size() > trend_exercises ? marks.size() - trend_exercises : 0;
    return slopeOf(std::vector<double>(marks.begin() + static_cast<long>(from), marks.end()));
}

std::vector<PupilSummary> summarisePupils(const ClassResults& results, const TableFilter& filter) {
    std::vector<std::vector<const ExerciseRecord*>> by_pupil(results.pupils.size());
    for (const ExerciseRecord& record : results.records)
        if (filter.keepsDateAndExercise(record))
            by_pupil[static_cast<std::size_t>(record.pupil)].push_back(&record);

    std::vector<PupilSummary> summaries;
    summaries.reserve(by_pupil.size());
    for (std::size_t p = 0; p < by_pupil.size(); ++p) {
        std::vector<const ExerciseRecord*>& records = by_pupil[p];
        std::stable_sort(records.begin(), records.end(),
                         [](const ExerciseRecord* a, const ExerciseRecord* b) {
                             return a->when < b->when;
                         });
        PupilSummary summary;
        summary.pupil = static_cast<std::int32_t>(p);
        summary.exercises = static_cast<std::int32_t>(records.size());
        std::vector<double> marks;
        for (const ExerciseRecord* record : records)
            if (const std::optional<double> grade = record->totals.grade()) marks.push_back(*grade);
        if (!marks.empty()) {
            summary.lastGrade = marks.back();
            summary.bestGrade = *std::max_element(marks.begin(), marks.end());
            double sum = 0;
            for (const double mark : marks) sum += mark;
            summary.meanGrade = sum / static_cast<double>(marks.size());
            summary.trend = markTrend(marks);
        }
        summaries.push_back(summary);
    }
    return summaries;
}

}  // namespace battues::summary
