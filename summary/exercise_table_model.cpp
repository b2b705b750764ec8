#include "summary/exercise_table_model.h"

#include "results/path_text.h"
#include "summary/summary_texts.h"

namespace battues::summary {

void ExerciseTableModel::setResults(const ClassResults* results) {
    beginResetModel();
    results_ = results;
    table_.setResults(results);
    endResetModel();
}

void ExerciseTableModel::setFilter(const TableFilter& filter) {
    beginResetModel();
    table_.setFilter(filter);
    endResetModel();
}

int ExerciseTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.rows().size());
}

int ExerciseTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_column_count;
}

QVariant ExerciseTableModel::data(const QModelIndex& index, int role) const {
    if (results_ == nullptr || !index.isValid()) return {};
    const ExerciseRecord& record =
        results_->records[static_cast<std::size_t>(table_.rows()[static_cast<std::size_t>(index.row())])];
    const auto column = static_cast<TableColumn>(index.column());
    if (role == Qt::TextAlignmentRole) {
        return column == TableColumn::pupil || column == TableColumn::when ||
                       column == TableColumn::exercise
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role == Qt::ToolTipRole) {
        return utf8(utf8PathText(results_->files[static_cast<std::size_t>(record.file)])) +
               QStringLiteral(", ligne ") + QString::number(record.line);
    }
    if (role != Qt::DisplayRole) return {};
    switch (column) {
    case TableColumn::pupil:
        return utf8(results_->pupils[static_cast<std::size_t>(record.pupil)].label());
    case TableColumn::when: return dateTimeText(record.when);
    case TableColumn::exercise: {
        const std::string_view label = results_->exerciseLabel(record.exercise);
        return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    }
    case TableColumn::questions: return record.totals.nbquestions;
    case TableColumn::right: return record.totals.nbjustes;
    case TableColumn::wrong: return record.totals.nbfausses;
    case TableColumn::givenUp: return record.totals.nbabandons;
    case TableColumn::average: return secondsText(record.averageSeconds);
    case TableColumn::grade: return markText(record.totals.grade());
    }
    return {};
}

QVariant ExerciseTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (static_cast<TableColumn>(section)) {
    case TableColumn::pupil: return QStringLiteral("Élève");
    case TableColumn::when: return QStringLiteral("Date et heure");
    case TableColumn::exercise: return QStringLiteral("Exercice");
    case TableColumn::questions: return QStringLiteral("Questions");
    case TableColumn::right: return QStringLiteral("Justes");
    case TableColumn::wrong: return QStringLiteral("Fausses");
    case TableColumn::givenUp: return QStringLiteral("Abandons");
    case TableColumn::average: return QStringLiteral("Rapidité");
    case TableColumn::grade: return QStringLiteral("Note /20");
    }
    return {};
}

void ExerciseTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= table_column_count) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    table_.sortBy(static_cast<TableColumn>(column), order == Qt::AscendingOrder);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace battues::summary
