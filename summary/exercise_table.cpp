#include "summary/exercise_table.h"

#include <algorithm>
#include <bit>

namespace battues::summary {

namespace {

// A key that orders a non-negative double as its value: the bits of such doubles grow with it.
std::int64_t orderedBits(double value) {
    return std::bit_cast<std::int64_t>(value < 0 ? 0.0 : value);
}

// The record's value in the column, as one integer that sorts like it; no grade sorts below 0.
std::int64_t sortKey(TableColumn column, const ExerciseRecord& record) {
    switch (column) {
    case TableColumn::pupil: return record.pupil;  // pupils are sorted by label
    case TableColumn::when: return record.when;
    case TableColumn::exercise: return record.exercise;  // the names are sorted
    case TableColumn::questions: return record.totals.nbquestions;
    case TableColumn::right: return record.totals.nbjustes;
    case TableColumn::wrong: return record.totals.nbfausses;
    case TableColumn::givenUp: return record.totals.nbabandons;
    case TableColumn::average: return orderedBits(record.averageSeconds);
    case TableColumn::grade: {
        const std::optional<double> grade = record.totals.grade();
        return grade ? orderedBits(*grade) : -1;
    }
    }
    return 0;
}

struct KeyedRow {
    std::int64_t key;
    std::int32_t row;
};

}  // namespace

bool TableFilter::keepsDate(LocalSeconds when) const {
    const std::int64_t day = when >= 0 ? when / seconds_per_day
                                       : (when - seconds_per_day + 1) / seconds_per_day;
    return (!firstDay || day >= *firstDay) && (!lastDay || day <= *lastDay);
}

void ExerciseTable::setResults(const ClassResults* results) {
    results_ = results;
    by_time_.clear();
    if (results_ != nullptr) {
        // Sorting small key-and-index pairs rather than indices that point into the records
        // keeps a million rows in the cache.
        std::vector<KeyedRow> keyed(results_->records.size());
        for (std::size_t i = 0; i < keyed.size(); ++i)
            keyed[i] = {results_->records[i].when, static_cast<std::int32_t>(i)};
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const KeyedRow& a, const KeyedRow& b) { return a.key < b.key; });
        by_time_.reserve(keyed.size());
        for (const KeyedRow& k : keyed) by_time_.push_back(k.row);
    }
    rebuild();
}

void ExerciseTable::setFilter(const TableFilter& filter) {
    filter_ = filter;
    rebuild();
}

void ExerciseTable::sortBy(TableColumn column, bool ascending) {
    column_ = column;
    ascending_ = ascending;
    if (column == TableColumn::when) {
        rows_ = filtered_;
        if (!ascending) std::reverse(rows_.begin(), rows_.end());
        return;
    }
    std::vector<KeyedRow> keyed(filtered_.size());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        keyed[i] = {sortKey(column, results_->records[static_cast<std::size_t>(filtered_[i])]),
                    filtered_[i]};
    if (ascending)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const KeyedRow& a, const KeyedRow& b) { return a.key < b.key; });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const KeyedRow& a, const KeyedRow& b) { return a.key > b.key; });
    rows_.resize(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) rows_[i] = keyed[i].row;
}

void ExerciseTable::rebuild() {
    filtered_.clear();
    if (results_ != nullptr) {
        filtered_.reserve(by_time_.size());
        for (const std::int32_t index : by_time_) {
            const ExerciseRecord& record = results_->records[static_cast<std::size_t>(index)];
            if (filter_.pupil && record.pupil != *filter_.pupil) continue;
            if (!filter_.keepsDateAndExercise(record)) continue;
            filtered_.push_back(index);
        }
    }
    sortBy(column_, ascending_);
}

}  // namespace battues::summary
