#pragma once
// The exercise table for Qt views: one row per exercise the filter keeps, sorted by the view.

#include <QAbstractTableModel>

#include "summary/exercise_table.h"

namespace battues::summary {

class ExerciseTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // `results` must outlive the model or be replaced. GUI thread.
    void setResults(const ClassResults* results);
    void setFilter(const TableFilter& filter);
    const ExerciseTable& table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    const ClassResults* results_ = nullptr;
    ExerciseTable table_;
};

}  // namespace battues::summary
