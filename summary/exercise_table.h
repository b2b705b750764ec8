#pragma once
// The rows of the exercise table: which records the filter keeps and in which order, kept apart
// from the widgets so that a million rows sort in a blink and tests need no display.

#include <cstdint>
#include <optional>
#include <vector>

#include "summary/class_results.h"

namespace battues::summary {

enum class TableColumn {
    pupil,
    when,
    exercise,
    questions,
    right,
    wrong,
    givenUp,
    average,
    grade,
};
inline constexpr int table_column_count = 9;

struct TableFilter {
    std::optional<std::int32_t> pupil;  // one pupil, or all
    std::optional<std::int64_t> firstDay;  // days from 1970-01-01, inclusive
    std::optional<std::int64_t> lastDay;
    std::optional<std::int32_t> exercise;  // one exercise (index into ClassResults::exercises), or all

    bool keepsDate(LocalSeconds when) const;
    // Its dates and its exercise, whoever the pupil: what the per-pupil summary and the chart keep.
    bool keepsDateAndExercise(const ExerciseRecord& record) const {
        return keepsDate(record.when) && (!exercise || record.exercise == *exercise);
    }
};

class ExerciseTable {
public:
    // `results` must outlive the table, or be set again.
    void setResults(const ClassResults* results);
    void setFilter(const TableFilter& filter);
    // Records equal in the column stay in date order (then in file order).
    void sortBy(TableColumn column, bool ascending);

    const std::vector<std::int32_t>& rows() const { return rows_; }
    const TableFilter& filter() const { return filter_; }

private:
    void rebuild();

    const ClassResults* results_ = nullptr;
    std::vector<std::int32_t> by_time_;   // every record, by date, then file order
    std::vector<std::int32_t> filtered_;  // the records the filter keeps, by date
    TableFilter filter_;
    TableColumn column_ = TableColumn::when;
    bool ascending_ = true;
    std::vector<std::int32_t> rows_;
};

}  // namespace battues::summary
