#include "summary/exercise_table.h"

#include <algorithm>
#include <functional>

namespace battues::summary {

namespace {

// Orders by one column; a record without a grade comes before every grade.
bool columnLess(TableColumn column, const ExerciseRecord& a,
                const ExerciseRecord& b) {
    switch (column) {
    case TableColumn::pupil: return a.pupil < b.pupil;  // pupils are sorted by label
    case TableColumn::when: return a.when < b.when;
    case TableColumn::questions: return a.questions < b.questions;
    case TableColumn::right: return a.right < b.right;
    case TableColumn::wrong: return a.wrong < b.wrong;
    case TableColumn::givenUp: return a.givenUp < b.givenUp;
    case TableColumn::average: return a.averageSeconds < b.averageSeconds;
    case TableColumn::grade: return a.grade.value_or(-1.0) < b.grade.value_or(-1.0);
    }
    return false;
}

bool tieLess(const ExerciseRecord& a, const ExerciseRecord& b) {
    if (a.when != b.when) return a.when < b.when;
    if (a.pupil != b.pupil) return a.pupil < b.pupil;
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
}

}  // namespace

bool TableFilter::keepsDate(LocalSeconds when) const {
    const std::int64_t day = when >= 0 ? when / seconds_per_day
                                       : (when - seconds_per_day + 1) / seconds_per_day;
    return (!firstDay || day >= *firstDay) && (!lastDay || day <= *lastDay);
}

void ExerciseTable::setResults(const ClassResults* results) {
    results_ = results;
    rebuild();
}

void ExerciseTable::setFilter(const TableFilter& filter) {
    filter_ = filter;
    rebuild();
}

void ExerciseTable::sortBy(TableColumn column, bool ascending) {
    column_ = column;
    ascending_ = ascending;
    if (results_ == nullptr) return;
    const std::vector<ExerciseRecord>& records = results_->records;
    std::sort(rows_.begin(), rows_.end(), [&](std::int32_t left, std::int32_t right) {
        const ExerciseRecord& a = records[static_cast<std::size_t>(left)];
        const ExerciseRecord& b = records[static_cast<std::size_t>(right)];
        if (columnLess(column, a, b)) return ascending;
        if (columnLess(column, b, a)) return !ascending;
        return tieLess(a, b);
    });
}

void ExerciseTable::rebuild() {
    rows_.clear();
    if (results_ == nullptr) return;
    const std::vector<ExerciseRecord>& records = results_->records;
    rows_.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ExerciseRecord& record = records[i];
        if (filter_.pupil && record.pupil != *filter_.pupil) continue;
        if (!filter_.keepsDate(record.when)) continue;
        rows_.push_back(static_cast<std::int32_t>(i));
    }
    sortBy(column_, ascending_);
}

}  // namespace battues::summary
