// The summary window offscreen: the table's rows, sorting, the pupil and date filters, the
// per-pupil summary, the chart's series, the problems list, and a new line appearing on its own.
#include <QComboBox>
#include <QDateEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QTableView>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "results/results_file.h"
#include "summary/mark_chart.h"
#include "summary/summary_window.h"

using namespace battues;
using namespace battues::summary;
namespace fs = std::filesystem;

namespace {

std::string exercise(const std::string& date_time, int questions, int right,
                     const std::string& grade) {
    return date_time + " Reconnaissance auditive de battues , Questions: " +
           std::to_string(questions) + ", Justes: " + std::to_string(right) +
           ", Fausses: 0, Abandons: " + std::to_string(questions - right) +
           ", Rapidit\xE9: 5 sec., Note: " + grade + "\r\n";
}

const std::string header = "R\xE9sultat des tests\r\n";

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

QString cell(QTableView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

int rowOf(QTableView* view, const QString& pupil) {
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (cell(view, row, 0) == pupil) return row;
    return -1;
}

}  // namespace

class SummaryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(root_.isValid());
        homes_ = fs::path(root_.path().toStdString());
        writeFile(homes_ / "alice/Solfanterra/Résultats.txt",
                  header + exercise("04/03/2024 10:00:00", 4, 2, "10") +
                      exercise("11/03/2024 10:00:00", 4, 3, "15") +
                      exercise("18/03/2024 10:00:00", 1, 0, "21"));  // open at quit: no mark
        writeFile(homes_ / "bob/Solfanterra/Résultats.txt",
                  header + exercise("05/03/2024 11:00:00", 4, 4, "20") + "d\xE9truit\r\n" +
                      exercise("12/03/2024 11:00:00", 4, 1, "5"));
        writeFile(homes_ / "chloe/Solfanterra/Résultats.txt",
                  header + exercise("06/03/2024 09:00:00", 2, 1, "10"));
        // The user database knows none of them: each pupil is named after the home folder.
        window_ = std::make_unique<SummaryWindow>(
            std::vector<fs::path>{homes_}, true,
            ClassLoader(listDirectory, [](uid_t) { return std::optional<UserEntry>(); }));
    }
    void cleanup() { window_.reset(); }

    void tableShowsEveryExerciseAndSortsByAnyColumn() {
        QTableView* view = window_->exerciseView();
        QCOMPARE(view->model()->rowCount(), 6);
        // Newest first when the window opens.
        QCOMPARE(cell(view, 0, 1), QStringLiteral("18/03/2024 10:00:00"));
        QCOMPARE(cell(view, 0, 7), QStringLiteral("—"));

        view->sortByColumn(static_cast<int>(TableColumn::grade), Qt::DescendingOrder);
        QCOMPARE(cell(view, 0, 7), QStringLiteral("20"));
        QCOMPARE(cell(view, 0, 0), QStringLiteral("bob"));
        QCOMPARE(cell(view, 5, 7), QStringLiteral("—"));  // no mark sorts below 0
        view->sortByColumn(static_cast<int>(TableColumn::pupil), Qt::AscendingOrder);
        QCOMPARE(cell(view, 0, 0), QStringLiteral("alice"));
        QCOMPARE(cell(view, 5, 0), QStringLiteral("chloe"));
        view->sortByColumn(static_cast<int>(TableColumn::right), Qt::AscendingOrder);
        QCOMPARE(cell(view, 0, 3), QStringLiteral("0"));
        QCOMPARE(cell(view, 5, 3), QStringLiteral("4"));
    }

    void filtersByPupilAndByDates() {
        QTableView* view = window_->exerciseView();
        window_->pupilFilter()->setCurrentIndex(window_->pupilFilter()->findText("bob"));
        QCOMPARE(view->model()->rowCount(), 2);
        window_->pupilFilter()->setCurrentIndex(0);  // every pupil
        QCOMPARE(view->model()->rowCount(), 6);

        window_->firstDayEdit()->setDate(QDate(2024, 3, 5));
        window_->lastDayEdit()->setDate(QDate(2024, 3, 11));
        QCOMPARE(view->model()->rowCount(), 3);  // bob 05/03, chloe 06/03, alice 11/03 (its end)
        // The per-pupil summary follows the dates.
        QTableView* pupils = window_->pupilView();
        QCOMPARE(cell(pupils, rowOf(pupils, "alice"), 1), QStringLiteral("1"));
    }

    void summarisesEachPupil() {
        QTableView* pupils = window_->pupilView();
        QCOMPARE(pupils->model()->rowCount(), 3);
        const int alice = rowOf(pupils, "alice");
        QVERIFY(alice >= 0);
        QCOMPARE(cell(pupils, alice, 1), QStringLiteral("3"));        // exercises
        QCOMPARE(cell(pupils, alice, 2), QStringLiteral("15"));       // last mark
        QCOMPARE(cell(pupils, alice, 3), QStringLiteral("15"));       // best
        QCOMPARE(cell(pupils, alice, 4), QStringLiteral("12,5"));     // mean, to one decimal
        QCOMPARE(cell(pupils, alice, 5), QStringLiteral("↗ +5,0"));   // 10 then 15
        const int bob = rowOf(pupils, "bob");
        QCOMPARE(cell(pupils, bob, 5), QStringLiteral("↘ −15,0"));
        QCOMPARE(cell(pupils, rowOf(pupils, "chloe"), 5), QStringLiteral("—"));
    }

    void chartHasOneSeriesPerSelectedPupil() {
        QTableView* pupils = window_->pupilView();
        // Few pupils: every one is charted at first.
        QCOMPARE(window_->chart()->chart()->series().size(), 3);
        pupils->clearSelection();
        pupils->selectionModel()->select(pupils->model()->index(rowOf(pupils, "alice"), 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        pupils->selectionModel()->select(pupils->model()->index(rowOf(pupils, "bob"), 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QList<QAbstractSeries*> series = window_->chart()->chart()->series();
        QCOMPARE(series.size(), 2);
        auto* alice = qobject_cast<QLineSeries*>(series[0]);
        auto* bob = qobject_cast<QLineSeries*>(series[1]);
        QVERIFY(alice && bob);
        QCOMPARE(alice->name(), QStringLiteral("alice"));
        QCOMPARE(bob->name(), QStringLiteral("bob"));
        QCOMPARE(alice->count(), 2);  // the exercise without a mark is not drawn
        QCOMPARE(alice->at(0).y(), 10.0);
        QCOMPARE(alice->at(1).y(), 15.0);
        QVERIFY(alice->at(0).x() < alice->at(1).x());
        QCOMPARE(bob->count(), 2);
    }

    void damagedLineIsListedWithItsFileAndNumber() {
        QListWidget* problems = window_->problemList();
        QCOMPARE(problems->count(), 1);
        const QString text = problems->item(0)->text();
        QVERIFY2(text.contains("bob/Solfanterra/Résultats.txt, ligne 3"), qPrintable(text));
        QVERIFY2(text.contains("« détruit »"), qPrintable(text));
    }

    void newLineOfAPupilAppearsWithoutAnyAction() {
        QTableView* view = window_->exerciseView();
        QCOMPARE(view->model()->rowCount(), 6);
        const ExerciseTotals totals{2, 2, 0, 0, 20};
        appendResultsLine(homes_ / "chloe/Solfanterra/Résultats.txt", [&] {
            return exerciseLine({LocalDateTime{2024, 3, 20, 9, 30, 0, 0}, totals, 4},
                                FrenchLocaleFormat());
        });
        // The save renames a new file over the old one: the watcher must see it.
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 7, 10000);
        // A new pupil's first save, in a home that had no results folder yet.
        fs::create_directory(homes_ / "dan");
        appendResultsLine(homes_ / "dan/Solfanterra/Résultats.txt", [&] {
            return exerciseLine({LocalDateTime{2024, 3, 20, 9, 40, 0, 0}, totals, 4},
                                FrenchLocaleFormat());
        });
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 8, 10000);
        // The pupils charted before stay charted, by name; the newcomer waits to be chosen.
        QStringList charted;
        for (QAbstractSeries* series : window_->chart()->chart()->series())
            charted.append(series->name());
        QCOMPARE(charted, QStringList({"alice", "bob", "chloe"}));
        QCOMPARE(window_->pupilView()->model()->rowCount(), 4);
    }

    void exportWritesTheRowsShown() {
        window_->pupilFilter()->setCurrentIndex(window_->pupilFilter()->findText("alice"));
        const QString file = root_.filePath("export.csv");
        QCOMPARE(window_->exportShownRows(file, CsvForm::french), QString());
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QCOMPARE(lines.size(), 5);  // header, three rows, and the end after the last CR LF
        QVERIFY(lines[1].startsWith("\"alice\""));
    }

private:
    QTemporaryDir root_;
    fs::path homes_;
    std::unique_ptr<SummaryWindow> window_;
};

QTEST_MAIN(SummaryWindowTest)
#include "test_summary_window.moc"
