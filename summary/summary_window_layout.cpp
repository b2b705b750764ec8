// The summary window's widgets and actions, laid out once at construction.
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "summary/exercise_table_model.h"
#include "summary/mark_chart.h"
#include "summary/pupil_summary_model.h"
#include "summary/summary_window.h"

namespace battues::summary {

namespace {

constexpr int filter_gap = 16;
// The least a stretched pupil column keeps: a short name, or the start of a long one.
constexpr int least_exercise_pupil_column = 80;
constexpr int least_summary_pupil_column = 40;
// Rows measured for a column's width: the numbers of a results line have few widths, and a
// class's million rows must not hold up the window.
constexpr int rows_measured = 200;

// The width of a column's widest cell among the first rows, or of its title.
int columnWidth(const QTableView* view, int column) {
    int width = view->horizontalHeader()->sectionSizeHint(column);
    const int rows = std::min(view->model()->rowCount(), rows_measured);
    for (int row = 0; row < rows; ++row)
        width = std::max(width, view->sizeHintForIndex(view->model()->index(row, column)).width());
    return width;
}

// The width `view` needs to show every column whole, its first (the pupil's, stretched) at
// `least_first`, with room for a vertical scroll bar when it has one.
int neededWidth(const QTableView* view, int least_first, bool scrolls) {
    int width = 2 * view->frameWidth() + least_first;
    if (scrolls) width += view->verticalScrollBar()->sizeHint().width();
    for (int column = 1; column < view->model()->columnCount(); ++column)
        width += columnWidth(view, column);
    return width;
}

// A part of the window with its title above it.
QWidget* titled(const QString& title, QWidget* content, QWidget* parent) {
    auto* part = new QWidget(parent);
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(title, part);
    // A long title is cut rather than widen its table.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    layout->addWidget(content, 1);
    return part;
}

}  // namespace

void SummaryWindow::buildWidgets() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* filters = new QHBoxLayout;
    pupil_filter_ = new QComboBox(central);
    pupil_filter_->setMinimumContentsLength(24);
    pupil_filter_->setAccessibleName(QStringLiteral("Élève affiché"));
    exercise_filter_ = new QComboBox(central);
    exercise_filter_->setMinimumContentsLength(16);
    exercise_filter_->setAccessibleName(QStringLiteral("Exercice affiché"));
    first_day_ = new QDateEdit(central);
    last_day_ = new QDateEdit(central);
    for (QDateEdit* edit : {first_day_, last_day_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    auto* all_dates = new QPushButton(QStringLiteral("Toutes les dates"), central);
    filters->addWidget(new QLabel(QStringLiteral("Élève :"), central));
    filters->addWidget(pupil_filter_);
    filters->addSpacing(filter_gap);
    filters->addWidget(new QLabel(QStringLiteral("Exercice :"), central));
    filters->addWidget(exercise_filter_);
    filters->addSpacing(filter_gap);
    filters->addWidget(new QLabel(QStringLiteral("Du"), central));
    filters->addWidget(first_day_);
    filters->addWidget(new QLabel(QStringLiteral("au"), central));
    filters->addWidget(last_day_);
    filters->addWidget(all_dates);
    filters->addStretch();
    layout->addLayout(filters);

    exercise_model_ = new ExerciseTableModel(this);
    exercise_view_ = new QTableView(central);
    exercise_view_->setModel(exercise_model_);
    exercise_view_->setSortingEnabled(true);
    exercise_view_->sortByColumn(static_cast<int>(TableColumn::when), Qt::DescendingOrder);
    exercise_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    exercise_view_->setAlternatingRowColors(true);
    exercise_view_->verticalHeader()->hide();
    // Every column whole, the pupil's taking what is left, its long names elided.
    exercise_view_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    exercise_view_->horizontalHeader()->setSectionResizeMode(static_cast<int>(TableColumn::pupil),
                                                             QHeaderView::Stretch);
    exercise_view_->horizontalHeader()->setStretchLastSection(false);
    exercise_view_->setTextElideMode(Qt::ElideRight);
    exercise_view_->setWordWrap(false);
    exercise_view_->setAccessibleName(QStringLiteral("Exercices"));

    pupil_model_ = new PupilSummaryModel(this);
    pupil_view_ = new QTableView(central);
    pupil_view_->setModel(pupil_model_);
    pupil_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    pupil_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pupil_view_->verticalHeader()->hide();
    pupil_view_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pupil_view_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    pupil_view_->horizontalHeader()->setStretchLastSection(false);
    pupil_view_->setTextElideMode(Qt::ElideRight);
    pupil_view_->setWordWrap(false);
    pupil_view_->setToolTip(QStringLiteral("Choisissez les élèves dont la courbe est tracée"));
    pupil_view_->setAccessibleName(QStringLiteral("Bilan par élève"));

    tables_ = new QSplitter(Qt::Horizontal, central);
    tables_->addWidget(titled(QStringLiteral("Exercices"), exercise_view_, central));
    tables_->addWidget(titled(QStringLiteral("Bilan par élève — les élèves choisis ont leur courbe"),
                              pupil_view_, central));
    // The exercises keep the width their columns need; the summary takes what is left.
    tables_->setStretchFactor(0, 0);
    tables_->setStretchFactor(1, 1);
    tables_->setChildrenCollapsible(false);

    chart_ = new MarkChart(central);
    problem_list_ = new QListWidget(central);
    bottom_tabs_ = new QTabWidget(central);
    bottom_tabs_->addTab(chart_, QStringLiteral("Courbe des notes"));
    bottom_tabs_->addTab(problem_list_, QStringLiteral("Problèmes"));

    auto* parts = new QSplitter(Qt::Vertical, central);
    parts->addWidget(tables_);
    parts->addWidget(bottom_tabs_);
    parts->setStretchFactor(0, 3);
    parts->setStretchFactor(1, 2);
    layout->addWidget(parts, 1);
    setCentralWidget(central);

    status_ = new QLabel(this);
    statusBar()->addWidget(status_, 1);

    connect(pupil_filter_, &QComboBox::currentIndexChanged, this, &SummaryWindow::applyFilter);
    connect(exercise_filter_, &QComboBox::currentIndexChanged, this, &SummaryWindow::applyFilter);
    for (QDateEdit* edit : {first_day_, last_day_}) {
        connect(edit, &QDateEdit::userDateChanged, this, [this] {
            dates_follow_data_ = false;
            applyFilter();
        });
    }
    connect(all_dates, &QPushButton::clicked, this, [this] {
        dates_follow_data_ = true;
        reload();
    });
    connect(pupil_view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SummaryWindow::showChart);
}

void SummaryWindow::fitTablesToTheirColumns() {
    // The exercises never narrower than their columns need (the splitter, whose summary side
    // stretches, gives them that much at first), the summary by pupil never narrower than its
    // numbers; its pupil column elides first, since the chart names the pupils in full. A width
    // the teacher set by dragging stays, as long as it is wide enough.
    exercise_view_->setMinimumWidth(neededWidth(exercise_view_, least_exercise_pupil_column, true));
    pupil_view_->setMinimumWidth(neededWidth(pupil_view_, least_summary_pupil_column, false));
}

void SummaryWindow::buildActions() {
    QToolBar* bar = addToolBar(QStringLiteral("Actions"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* files = bar->addAction(QIcon::fromTheme(QStringLiteral("document-open")),
                                    QStringLiteral("Ajouter des fichiers…"));
    files->setShortcut(QKeySequence::Open);
    connect(files, &QAction::triggered, this, &SummaryWindow::chooseFiles);
    QAction* folder = bar->addAction(QIcon::fromTheme(QStringLiteral("folder-open")),
                                     QStringLiteral("Ajouter un dossier…"));
    connect(folder, &QAction::triggered, this, &SummaryWindow::chooseFolder);
    QAction* again = bar->addAction(QIcon::fromTheme(QStringLiteral("view-refresh")),
                                    QStringLiteral("Relire"));
    again->setShortcut(QKeySequence::Refresh);
    connect(again, &QAction::triggered, this, &SummaryWindow::reload);
    QAction* csv = bar->addAction(QIcon::fromTheme(QStringLiteral("document-save-as")),
                                  QStringLiteral("Exporter en CSV…"));
    csv->setShortcut(QKeySequence::Save);
    connect(csv, &QAction::triggered, this, &SummaryWindow::chooseExportFile);
    QAction* page = bar->addAction(QIcon::fromTheme(QStringLiteral("text-html")),
                                   QStringLiteral("Enregistrer la page…"));
    page->setToolTip(QStringLiteral("La page web du bilan de toute la classe, pour un navigateur ou l'impression"));
    connect(page, &QAction::triggered, this, &SummaryWindow::choosePageFile);
    QAction* quit = new QAction(QStringLiteral("Quitter"), this);
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);
}

}  // namespace battues::summary
