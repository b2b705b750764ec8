#include "summary/summary_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <optional>
#include <string>

#include "common/locale_format.h"
#include "common/os_clock.h"
#include "summary/class_page.h"
#include "summary/class_page_texts.h"
#include "summary/csv_export.h"
#include "summary/exercise_table_model.h"
#include "summary/mark_chart.h"
#include "results/path_text.h"
#include "summary/printable_text.h"
#include "summary/pupil_summary_model.h"
#include "summary/summary_texts.h"

namespace battues::summary {

namespace fs = std::filesystem;

namespace {

constexpr int reload_delay_ms = 300;  // a save writes a temporary file, then renames it
// inotify watches are a per-user resource shared with other programs.
constexpr int most_watched_paths = 4000;
// With more pupils than this the chart starts empty: the teacher picks whom to compare.
constexpr int pupils_charted_at_start = 8;
constexpr int status_message_ms = 5000;
constexpr int initial_width = 1130;
constexpr int initial_height = 785;
const QString window_title = QStringLiteral("Bilan des battues");

fs::path pathOf(const QString& text) { return fs::path(text.toStdString()); }

std::int64_t dayOf(const QDate& date) {
    return daysFromCivil(date.year(), date.month(), date.day());
}

}  // namespace

SummaryWindow::SummaryWindow(std::vector<fs::path> sources, bool sourcesGiven, ClassLoader loader,
                             QWidget* parent)
    : QMainWindow(parent),
      sources_(std::move(sources)),
      sources_given_(sourcesGiven),
      loader_(std::move(loader)) {
    setWindowTitle(window_title);
    setAcceptDrops(true);
    buildWidgets();
    buildActions();
    watcher_ = new QFileSystemWatcher(this);
    reload_delay_.setSingleShot(true);
    reload_delay_.setInterval(reload_delay_ms);
    connect(&reload_delay_, &QTimer::timeout, this, &SummaryWindow::reload);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { reload_delay_.start(); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this,
            [this] { reload_delay_.start(); });
    resize(initial_width, initial_height);
    reload();
}

SummaryWindow::~SummaryWindow() = default;

void SummaryWindow::addSources(const std::vector<fs::path>& sources) {
    if (sources.empty()) return;
    if (!sources_given_) sources_.clear();
    sources_given_ = true;
    for (const fs::path& source : sources)
        if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
            sources_.push_back(source);
    dates_follow_data_ = true;
    reload();
}

void SummaryWindow::reload() {
    // What the teacher chose survives the new reading: the pupil shown and the charted pupils.
    const QString shown_pupil = pupil_filter_->currentData().toString();
    std::optional<std::string> shown_exercise;
    if (const int shown = exercise_filter_->currentIndex(); shown > 0)
        shown_exercise = loaded_.results.exercises[static_cast<std::size_t>(listed_exercises_[static_cast<std::size_t>(shown - 1)])];
    QSet<QString> charted;
    const bool first_load = loaded_.results.files.empty() && loaded_.results.pupils.empty();
    for (const std::int32_t pupil : chartedPupils())
        charted.insert(utf8(loaded_.results.pupils[static_cast<std::size_t>(pupil)].account));
    {
        // The rows are about to name other pupils.
        const QSignalBlocker blocker(pupil_view_->selectionModel());
        pupil_view_->clearSelection();
    }

    loaded_ = loader_.load(sources_);
    const ClassResults& results = loaded_.results;

    {
        const QSignalBlocker blocker(pupil_filter_);
        pupil_filter_->clear();
        pupil_filter_->addItem(QStringLiteral("Tous les élèves"), QString());
        for (const Pupil& pupil : results.pupils)
            pupil_filter_->addItem(utf8(pupil.label()), utf8(pupil.account));
        const int index = pupil_filter_->findData(shown_pupil);
        pupil_filter_->setCurrentIndex(index < 0 ? 0 : index);
    }
    listExercises(shown_exercise ? &*shown_exercise : nullptr);
    if (dates_follow_data_) {
        LocalSeconds first = localSecondsOf(QDateTime::currentDateTime());
        LocalSeconds last = first;
        if (!results.records.empty()) {
            const auto [low, high] = std::minmax_element(
                results.records.begin(), results.records.end(),
                [](const ExerciseRecord& a, const ExerciseRecord& b) { return a.when < b.when; });
            first = low->when;
            last = high->when;
        }
        const QSignalBlocker block_first(first_day_);
        const QSignalBlocker block_last(last_day_);
        first_day_->setDate(dateTimeOf(first).date());
        last_day_->setDate(dateTimeOf(last).date());
    }

    exercise_model_->setResults(&results);
    applyFilter();

    const bool chart_everyone =
        first_load && static_cast<int>(results.pupils.size()) <= pupils_charted_at_start;
    selectChartedPupils([&](std::int32_t pupil) {
        return chart_everyone ||
               charted.contains(utf8(results.pupils[static_cast<std::size_t>(pupil)].account));
    });
    showChart();
    showProblems();
    watchFiles();
    fitTablesToTheirColumns();
}

void SummaryWindow::listExercises(const std::string* shown) {
    const ClassResults& results = loaded_.results;
    std::vector<bool> named(results.exercises.size(), false);
    for (const ExerciseRecord& record : results.records) named[static_cast<std::size_t>(record.exercise)] = true;
    const QSignalBlocker blocker(exercise_filter_);
    exercise_filter_->clear();
    listed_exercises_.clear();
    exercise_filter_->addItem(QStringLiteral("Tous les exercices"));
    int shown_at = 0;
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (!named[i]) continue;
        const auto exercise = static_cast<std::int32_t>(i);
        const std::string_view label = results.exerciseLabel(exercise);
        exercise_filter_->addItem(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
        listed_exercises_.push_back(exercise);
        if (shown != nullptr && results.exercises[i] == *shown) shown_at = exercise_filter_->count() - 1;
    }
    exercise_filter_->setCurrentIndex(shown_at);
}

TableFilter SummaryWindow::currentFilter() const {
    TableFilter filter;
    const int shown = pupil_filter_->currentIndex();
    if (shown > 0) filter.pupil = shown - 1;  // the combo lists the pupils in order
    if (const int exercise = exercise_filter_->currentIndex(); exercise > 0)
        filter.exercise = listed_exercises_[static_cast<std::size_t>(exercise - 1)];
    filter.firstDay = dayOf(first_day_->date());
    filter.lastDay = dayOf(last_day_->date());
    return filter;
}

void SummaryWindow::applyFilter() {
    const TableFilter filter = currentFilter();
    exercise_model_->setFilter(filter);
    // The charted pupils stay charted while the summaries are replaced.
    const std::vector<std::int32_t> charted = chartedPupils();
    {
        const QSignalBlocker blocker(pupil_view_->selectionModel());
        pupil_model_->setSummaries(&loaded_.results, summarisePupils(loaded_.results, filter));
    }
    selectChartedPupils([&](std::int32_t pupil) {
        return std::find(charted.begin(), charted.end(), pupil) != charted.end();
    });
    showChart();
    const ClassResults& results = loaded_.results;
    QString status = QStringLiteral("%1 exercices affichés sur %2, %3 élèves, %4 fichiers")
                         .arg(exercise_model_->rowCount())
                         .arg(results.records.size())
                         .arg(results.pupils.size())
                         .arg(results.files.size());
    if (results.damagedLines > 0)
        status += QStringLiteral(" — %1 lignes illisibles (voir Problèmes)").arg(results.damagedLines);
    if (results.files.empty()) {
        QStringList where;
        for (const fs::path& source : sources_) where.append(utf8(utf8PathText(source)));
        status = QStringLiteral("Aucun fichier de résultats trouvé dans %1 : ajoutez des fichiers "
                                "ou un dossier, ou déposez-les sur la fenêtre.")
                     .arg(where.join(QStringLiteral(", ")));
        if (!results.problems.empty()) status += QStringLiteral(" (voir Problèmes)");
    }
    status_->setText(status);
}

std::vector<std::int32_t> SummaryWindow::chartedPupils() const {
    std::vector<std::int32_t> pupils;
    for (const QModelIndex& row : pupil_view_->selectionModel()->selectedRows())
        pupils.push_back(pupil_model_->summaries()[static_cast<std::size_t>(row.row())].pupil);
    std::sort(pupils.begin(), pupils.end());
    return pupils;
}

void SummaryWindow::selectChartedPupils(const std::function<bool(std::int32_t)>& charted) {
    const QSignalBlocker blocker(pupil_view_->selectionModel());
    pupil_view_->clearSelection();
    for (int row = 0; row < pupil_model_->rowCount(); ++row)
        if (charted(pupil_model_->summaries()[static_cast<std::size_t>(row)].pupil))
            pupil_view_->selectionModel()->select(
                pupil_model_->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void SummaryWindow::showChart() {
    // The pupil the table shows is the one the chart shows; otherwise those chosen in the summary.
    const TableFilter filter = currentFilter();
    const std::vector<std::int32_t> pupils =
        filter.pupil ? std::vector<std::int32_t>{*filter.pupil} : chartedPupils();
    chart_->showPupils(loaded_.results, filter, pupils);
}

void SummaryWindow::showProblems() {
    problem_list_->clear();
    for (const Problem& problem : loaded_.results.problems) {
        std::string text = utf8PathText(problem.path);
        if (problem.line > 0) text += ", ligne " + std::to_string(problem.line);
        text += " : " + problem.message;
        if (!problem.excerpt.empty()) text += " « " + problem.excerpt + " »";
        problem_list_->addItem(utf8(printableText(text)));
    }
    const int count = problem_list_->count();
    bottom_tabs_->setTabText(1, count == 0 ? QStringLiteral("Problèmes")
                                           : QStringLiteral("Problèmes (%1)").arg(count));
}

void SummaryWindow::watchFiles() {
    const QStringList old_paths = watcher_->files() + watcher_->directories();
    if (!old_paths.isEmpty()) watcher_->removePaths(old_paths);
    // Qt takes paths as UTF-8: a name that is not cannot be watched itself, and its folder's
    // changes still bring a reload.
    QStringList paths;
    for (const fs::path& file : loaded_.results.files) paths.append(utf8(file.string()));
    for (const fs::path& folder : loaded_.watchedFolders) paths.append(utf8(folder.string()));
    if (paths.size() > most_watched_paths) paths.resize(most_watched_paths);
    if (!paths.isEmpty()) watcher_->addPaths(paths);
}

QString SummaryWindow::exportShownRows(const QString& file, CsvForm form) const {
    const std::string failure =
        writeCsvFile(pathOf(file), csvPieces(loaded_.results, exercise_model_->table().rows(), form));
    return utf8(failure);
}

QString SummaryWindow::saveClassPage(const QString& file) const {
    ClassPageContext context;
    context.sources = sources_;
    context.madeAt = pageMadeAt(operatingSystemLocalTime());
    return utf8(writeClassPage(pathOf(file), classPagePieces(loaded_.results, context)));
}

void SummaryWindow::chooseFiles() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Ajouter des fichiers de résultats"), QString(),
        QStringLiteral("Fichiers de résultats (*.txt *.TXT);;Tous les fichiers (*)"));
    std::vector<fs::path> sources;
    for (const QString& file : files) sources.push_back(pathOf(file));
    addSources(sources);
}

void SummaryWindow::chooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Ajouter un dossier (les dossiers personnels des élèves)"),
        QStringLiteral("/home"));
    if (!folder.isEmpty()) addSources({pathOf(folder)});
}

void SummaryWindow::chooseExportFile() {
    const QString french = QStringLiteral("CSV pour tableur en français (*.csv)");
    const QString standard = QStringLiteral("CSV standard, point décimal (*.csv)");
    // The form the teacher's own spreadsheet reads without a setting changed.
    QString chosen = SystemLocaleFormat().decimalSeparator() == "," ? french : standard;
    QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Exporter les exercices affichés en CSV"),
        QStringLiteral("bilan-battues.csv"), french + QStringLiteral(";;") + standard, &chosen);
    if (file.isEmpty()) return;
    if (!file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) file += QStringLiteral(".csv");
    const QString failure =
        exportShownRows(file, chosen == standard ? CsvForm::standard : CsvForm::french);
    if (!failure.isEmpty())
        QMessageBox::critical(this, window_title, QStringLiteral("Export impossible : ") + failure);
    else
        statusBar()->showMessage(QStringLiteral("Exporté dans ") + file, status_message_ms);
}

void SummaryWindow::choosePageFile() {
    QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Enregistrer la page du bilan de la classe"),
        QStringLiteral("Bilan de la classe.html"), QStringLiteral("Page web (*.html *.htm)"));
    if (file.isEmpty()) return;
    if (!file.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) &&
        !file.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive))
        file += QStringLiteral(".html");
    const QString failure = saveClassPage(file);
    if (!failure.isEmpty())
        QMessageBox::critical(this, window_title, QStringLiteral("Enregistrement impossible : ") + failure);
    else
        statusBar()->showMessage(QStringLiteral("Page enregistrée dans ") + file, status_message_ms);
}

void SummaryWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void SummaryWindow::dropEvent(QDropEvent* event) {
    std::vector<fs::path> sources;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) sources.push_back(pathOf(url.toLocalFile()));
    if (!sources.empty()) event->acceptProposedAction();
    addSources(sources);
}

}  // namespace battues::summary
