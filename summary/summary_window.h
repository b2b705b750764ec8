#pragma once
// The summary's window: filters, the exercise table, the per-pupil summary, the chart of the
// marks and the list of problems; reads the files again when they change.

#include <QMainWindow>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "summary/class_loader.h"
#include "summary/csv_export.h"
#include "summary/exercise_table.h"

class QComboBox;
class QDateEdit;
class QFileSystemWatcher;
class QLabel;
class QListWidget;
class QSplitter;
class QTableView;
class QTabWidget;

namespace battues::summary {

class ExerciseTableModel;
class MarkChart;
class PupilSummaryModel;

class SummaryWindow final : public QMainWindow {
    Q_OBJECT
public:
    // `sourcesGiven`: false when the sources are the default folder, which the first file or
    // folder the teacher adds replaces.
    SummaryWindow(std::vector<std::filesystem::path> sources, bool sourcesGiven,
                  ClassLoader loader = ClassLoader(), QWidget* parent = nullptr);
    ~SummaryWindow() override;

    // Everything below runs on the GUI thread.
    void addSources(const std::vector<std::filesystem::path>& sources);
    void reload();
    // Writes the rows shown, in their order; returns an empty text or the reason.
    QString exportShownRows(const QString& file, CsvForm form) const;
    // Writes the class's page: the whole class loaded, whatever the filters show (the page
    // has its own sorting and filter by exercise), the same page as --html's for the same
    // sources. An empty text or the reason.
    QString saveClassPage(const QString& file) const;

    // For tests: the parts of the window.
    QTableView* exerciseView() const { return exercise_view_; }
    QTableView* pupilView() const { return pupil_view_; }
    QComboBox* pupilFilter() const { return pupil_filter_; }
    QComboBox* exerciseFilter() const { return exercise_filter_; }
    QDateEdit* firstDayEdit() const { return first_day_; }
    QDateEdit* lastDayEdit() const { return last_day_; }
    MarkChart* chart() const { return chart_; }
    QListWidget* problemList() const { return problem_list_; }
    const ClassResults& results() const { return loaded_.results; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildWidgets();
    void buildActions();
    void applyFilter();
    void showChart();
    // The pupils selected in the summary (indices into the results), in order.
    std::vector<std::int32_t> chartedPupils() const;
    // Selects the summary's rows of the pupils `charted` keeps, without redrawing the chart.
    void selectChartedPupils(const std::function<bool(std::int32_t)>& charted);
    void showProblems();
    // The tables' least widths: every column of the exercises whole, the summary's numbers.
    void fitTablesToTheirColumns();
    void watchFiles();
    void chooseFiles();
    void chooseFolder();
    void chooseExportFile();
    void choosePageFile();
    TableFilter currentFilter() const;
    // Lists the exercises of the records just loaded, keeping the one shown (by its name).
    void listExercises(const std::string* shown);

    std::vector<std::filesystem::path> sources_;
    bool sources_given_;
    ClassLoader loader_;
    LoadedClass loaded_;
    bool dates_follow_data_ = true;

    ExerciseTableModel* exercise_model_ = nullptr;
    PupilSummaryModel* pupil_model_ = nullptr;
    QTableView* exercise_view_ = nullptr;
    QTableView* pupil_view_ = nullptr;
    QComboBox* pupil_filter_ = nullptr;
    QComboBox* exercise_filter_ = nullptr;
    // The exercises the filter lists after "Tous les exercices", in its order (indices into
    // the results' exercises): those the records name.
    std::vector<std::int32_t> listed_exercises_;
    QDateEdit* first_day_ = nullptr;
    QDateEdit* last_day_ = nullptr;
    MarkChart* chart_ = nullptr;
    QListWidget* problem_list_ = nullptr;
    QTabWidget* bottom_tabs_ = nullptr;
    QSplitter* tables_ = nullptr;
    QLabel* status_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer reload_delay_;
};

}  // namespace battues::summary
