#pragma once
// The per-pupil summary for Qt views: exercises, last, best and mean marks, trend.

#include <QAbstractTableModel>
#include <vector>

#include "summary/pupil_summary.h"

namespace battues::summary {

class PupilSummaryModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // GUI thread. `results` must outlive the model or be replaced.
    void setSummaries(const ClassResults* results, std::vector<PupilSummary> summaries);
    const std::vector<PupilSummary>& summaries() const { return summaries_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ClassResults* results_ = nullptr;
    std::vector<PupilSummary> summaries_;
};

}  // namespace battues::summary
