#include "summary/pupil_summary_model.h"

#include "summary/summary_texts.h"

namespace battues::summary {

namespace {

enum class SummaryColumn { pupil, exercises, last, best, mean, trend };
constexpr int summary_column_count = 6;

}  // namespace

void PupilSummaryModel::setSummaries(const ClassResults* results,
                                     std::vector<PupilSummary> summaries) {
    beginResetModel();
    results_ = results;
    summaries_ = std::move(summaries);
    endResetModel();
}

int PupilSummaryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(summaries_.size());
}

int PupilSummaryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : summary_column_count;
}

QVariant PupilSummaryModel::data(const QModelIndex& index, int role) const {
    if (results_ == nullptr || !index.isValid()) return {};
    const PupilSummary& summary = summaries_[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<SummaryColumn>(index.column());
    if (role == Qt::TextAlignmentRole)
        return column == SummaryColumn::pupil ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                              : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && column == SummaryColumn::trend)
        return QStringLiteral("Pente des %1 dernières notes, en points par exercice")
            .arg(trend_exercises);
    if (role != Qt::DisplayRole) return {};
    switch (column) {
    case SummaryColumn::pupil:
        return utf8(results_->pupils[static_cast<std::size_t>(summary.pupil)].label());
    case SummaryColumn::exercises: return summary.exercises;
    case SummaryColumn::last: return markText(summary.lastGrade);
    case SummaryColumn::best: return markText(summary.bestGrade);
    case SummaryColumn::mean: return meanText(summary.meanGrade);
    case SummaryColumn::trend: return trendText(summary.trend);
    }
    return {};
}

QVariant PupilSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (static_cast<SummaryColumn>(section)) {
    case SummaryColumn::pupil: return QStringLiteral("Élève");
    case SummaryColumn::exercises: return QStringLiteral("Exercices");
    case SummaryColumn::last: return QStringLiteral("Dernière");
    case SummaryColumn::best: return QStringLiteral("Meilleure");
    case SummaryColumn::mean: return QStringLiteral("Moyenne");
    case SummaryColumn::trend: return QStringLiteral("Tendance");
    }
    return {};
}

}  // namespace battues::summary
