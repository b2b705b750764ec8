// The summary window's widgets and actions, laid out once at construction.
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "summary/exercise_table_model.h"
#include "summary/mark_chart.h"
#include "summary/pupil_summary_model.h"
#include "summary/summary_window.h"

namespace battues::summary {

namespace {

constexpr int exercise_table_width = 700;
constexpr int pupil_table_width = 480;
constexpr int filter_gap = 16;

// A part of the window with its title above it.
QWidget* titled(const QString& title, QWidget* content, QWidget* parent) {
    auto* part = new QWidget(parent);
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(title, part);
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
    exercise_view_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    exercise_view_->horizontalHeader()->setStretchLastSection(true);
    exercise_view_->setAccessibleName(QStringLiteral("Exercices"));

    pupil_model_ = new PupilSummaryModel(this);
    pupil_view_ = new QTableView(central);
    pupil_view_->setModel(pupil_model_);
    pupil_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    pupil_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pupil_view_->verticalHeader()->hide();
    pupil_view_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pupil_view_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    pupil_view_->setToolTip(QStringLiteral("Choisissez les élèves dont la courbe est tracée"));
    pupil_view_->setAccessibleName(QStringLiteral("Bilan par élève"));

    auto* tables = new QSplitter(Qt::Horizontal, central);
    tables->addWidget(titled(QStringLiteral("Exercices"), exercise_view_, central));
    tables->addWidget(titled(QStringLiteral("Bilan par élève — les élèves choisis ont leur courbe"),
                             pupil_view_, central));
    tables->setStretchFactor(0, 3);
    tables->setStretchFactor(1, 2);
    tables->setSizes({exercise_table_width, pupil_table_width});

    chart_ = new MarkChart(central);
    problem_list_ = new QListWidget(central);
    bottom_tabs_ = new QTabWidget(central);
    bottom_tabs_->addTab(chart_, QStringLiteral("Courbe des notes"));
    bottom_tabs_->addTab(problem_list_, QStringLiteral("Problèmes"));

    auto* parts = new QSplitter(Qt::Vertical, central);
    parts->addWidget(tables);
    parts->addWidget(bottom_tabs_);
    parts->setStretchFactor(0, 3);
    parts->setStretchFactor(1, 2);
    layout->addWidget(parts, 1);
    setCentralWidget(central);

    status_ = new QLabel(this);
    statusBar()->addWidget(status_, 1);

    connect(pupil_filter_, &QComboBox::currentIndexChanged, this, &SummaryWindow::applyFilter);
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
    QAction* quit = new QAction(QStringLiteral("Quitter"), this);
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);
}

}  // namespace battues::summary
