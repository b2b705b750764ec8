// The summary window offscreen: the table's rows, sorting, the pupil, exercise and date filters, the
// per-pupil summary, the chart's series, the problems list, a new line appearing on its own,
// every column visible at the first size, and Qt's own texts in French.
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeAxis>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QValueAxis>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "common/qt_french_texts.h"
#include "results/results_file.h"
#include "summary/mark_chart.h"
#include "summary/summary_window.h"

using namespace battues;
using namespace battues::summary;
namespace fs = std::filesystem;

namespace {

// A line in its file's bytes (Windows-1252), as a French computer writes it; with whole numbers
// only, a day above 12 somewhere in the file or a decimal comma tells its day from its month.
// `name`: a teacher's exercise's, in those bytes.
std::string exercise(const std::string& date_time, int questions, int right,
                     const std::string& grade, const std::string& average = "5",
                     const std::string& name = "") {
    // The given-up count is what is left of the questions, with wrong answers fixed at 0: 4
    // questions and 2 right write "Justes: 2, Fausses: 0, Abandons: 2". `right` must therefore not
    // exceed `questions`. The mark is written as passed, not worked out from the counts.
    return date_time + " Reconnaissance auditive de battues" + (name.empty() ? "" : " (" + name + ")") +
           " , Questions: " +
           std::to_string(questions) + ", Justes: " + std::to_string(right) +
           ", Fausses: 0, Abandons: " + std::to_string(questions - right) +
           ", Rapidit\xE9: " + average + " sec., Note: " + grade + "\r\n";
}

const std::string header = "R\xE9sultat des tests\r\n";

// Creates the missing folders of the path and replaces a file already there. Binary mode keeps the
// CR LF and the Windows-1252 bytes as given, and the temporary stream is closed at the end of its
// statement, so the bytes are written before the caller loads or reloads.
void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Reads through the view's own model, so `row` counts the rows as now sorted and filtered, and the
// text is the one displayed, formatted for the current locale.
QString cell(QTableView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

// Finds the pupil by the text of column 0, so callers need not know the sort order. Gives the
// first match, or -1 when the pupil has no row.
int rowOf(QTableView* view, const QString& pupil) {
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (cell(view, row, 0) == pupil) return row;
    return -1;
}

// Names come in the order the chart holds its series; the tests compare whole lists, so that order
// is checked too.
QStringList seriesNames(MarkChart* chart) {
    QStringList names;
    for (QAbstractSeries* series : chart->chart()->series()) names.append(series->name());
    return names;
}

// A line series has one legend marker, so this is the number of pupils named in the legend. The
// cast gives QCOMPARE the same type as the int literals it is compared with.
int legendEntries(MarkChart* chart) {
    return static_cast<int>(chart->chart()->legend()->markers().size());
}

// Whether every column of `view`, its title and its first visible row, lies whole inside what
// the view shows.
void verifyEveryColumnShows(QTableView* view) {
    // The view needs at least one row, since the cells are checked on row 0. A failed QVERIFY2
    // here marks the test as failed but leaves only this helper: the caller goes on with its next
    // statement.
    const QRect shown = view->viewport()->rect();
    QHeaderView* header = view->horizontalHeader();
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        const int left = header->sectionViewportPosition(column);
        // Positions are relative to the header's viewport: a negative left edge means the column
        // is scrolled off to the left, a right edge beyond the width means it is cut on the right.
        QVERIFY2(left >= 0 && left + header->sectionSize(column) <= header->viewport()->width(),
                 qPrintable(title + " is cut off"));
        // Column 0 is excused from being as wide as its title; it still has to lie inside the
        // view.
        QVERIFY2(header->sectionSize(column) >= header->fontMetrics().horizontalAdvance(title) ||
                     column == 0,
                 qPrintable(title + " is narrower than its title"));
        // visualRect answers in viewport coordinates, the same as `shown`, so the two rectangles
        // can be compared directly.
        const QRect cell_shown = view->visualRect(view->model()->index(0, column));
        QVERIFY2(shown.contains(cell_shown), qPrintable(title + "'s cells are cut off"));
    }
}

}  // namespace

// Runs the real window on result files written to a temporary folder. Qt Test calls init() before
// each test and cleanup() after it, so a test starts from the same three pupils and six exercises
// whatever the one before it filtered, selected or added.
class SummaryWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first window is built. The expected texts, such as "20,00", rely on
    // this default locale, so a test that changes it has to put it back.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // Writes the class that the expected counts below are worked out from: alice has three
    // exercises, bob two and a damaged line, chloe one. Adding an exercise here changes row
    // counts, means and chart series in most tests.
    void init() {
        root_ = std::make_unique<QTemporaryDir>();
        QVERIFY(root_->isValid());
        // Each folder directly under this one is a pupil's home.
        homes_ = fs::path(root_->path().toStdString());
        // Whole numbers only, so it is the 18 in the last date that tells day from month in this
        // file.
        writeFile(homes_ / "alice/Solfanterra/Résultats.txt",
                  header + exercise("04/03/2024 10:00:00", 4, 2, "10") +
                      exercise("11/03/2024 10:00:00", 4, 3, "15") +
                      exercise("18/03/2024 10:00:00", 1, 0, "21"));  // open at quit: no mark
        // No day here is above 12; the comma of "5,25" settles the date order instead. The last
        // name is split into two literals because "b" is a hexadecimal digit and would otherwise
        // be read as part of the \xE9 escape.
        writeFile(homes_ / "bob/Solfanterra/Résultats.txt",
                  header + exercise("05/03/2024 11:00:00", 4, 4, "20", "5,25") +
                      "d\xE9truit\r\n" +
                      exercise("12/03/2024 11:00:00", 4, 1, "5", "5,25", "D\xE9" "butants"));
        // One date, with a day of 6: the comma in "7,5" is what tells its day from its month.
        writeFile(homes_ / "chloe/Solfanterra/Résultats.txt",
                  header + exercise("06/03/2024 09:00:00", 2, 1, "10", "7,5", "Niveau 2"));
        // The user database knows none of them: each pupil is named after the home folder.
        window_ = std::make_unique<SummaryWindow>(
            std::vector<fs::path>{homes_}, true,
            ClassLoader(listDirectory, [](uid_t) { return std::optional<UserEntry>(); }));
    }
    void cleanup() {
        // The window goes first because it watches the files: deleting the folder under a live
        // window would be one more change for it to react to.
        window_.reset();
        root_.reset();
    }

    void tableShowsEveryExerciseAndSortsByAnyColumn() {
        QTableView* view = window_->exerciseView();
        // Three rows of alice, two of bob, one of chloe; bob's damaged line makes no row.
        QCOMPARE(view->model()->rowCount(), 6);
        // Newest first when the window opens.
        const int grade = static_cast<int>(TableColumn::grade);
        const int exercise = static_cast<int>(TableColumn::exercise);
        QCOMPARE(cell(view, 0, 1), QStringLiteral("18/03/2024 10:00:00"));
        QCOMPARE(cell(view, 0, grade), QStringLiteral("—"));
        QCOMPARE(view->model()->headerData(exercise, Qt::Horizontal).toString(), QStringLiteral("Exercice"));
        QCOMPARE(cell(view, 0, exercise), QStringLiteral("Exercice complet"));

        // Marks have to sort by value: compared as text, bob's "5,00" would come before "20,00" in
        // descending order.
        view->sortByColumn(grade, Qt::DescendingOrder);
        QCOMPARE(cell(view, 0, grade), QStringLiteral("20,00"));
        QCOMPARE(cell(view, 0, 0), QStringLiteral("bob"));
        QCOMPARE(cell(view, 5, grade), QStringLiteral("—"));  // no mark sorts below 0
        view->sortByColumn(static_cast<int>(TableColumn::pupil), Qt::AscendingOrder);
        QCOMPARE(cell(view, 0, 0), QStringLiteral("alice"));
        QCOMPARE(cell(view, 5, 0), QStringLiteral("chloe"));
        const int right = static_cast<int>(TableColumn::right);
        // The ends are alice's exercise with 0 right and bob's with 4.
        view->sortByColumn(right, Qt::AscendingOrder);
        QCOMPARE(cell(view, 0, right), QStringLiteral("0"));
        QCOMPARE(cell(view, 5, right), QStringLiteral("4"));
        // By name, the full exercise first.
        view->sortByColumn(exercise, Qt::DescendingOrder);
        // Descending reverses the order: chloe's row, bob's "Débutants", then the four full
        // exercises in rows 2 to 5. Plain alphabetical order would put "Exercice complet" between
        // the two names, not at the end.
        QCOMPARE(cell(view, 0, exercise), QStringLiteral("Niveau 2"));
        QCOMPARE(cell(view, 1, exercise), QStringLiteral("Débutants"));
        QCOMPARE(cell(view, 5, exercise), QStringLiteral("Exercice complet"));
    }

    void filtersByExercise() {
        QTableView* view = window_->exerciseView();
        QComboBox* exercises = window_->exerciseFilter();
        QStringList listed;
        for (int i = 0; i < exercises->count(); ++i) listed.append(exercises->itemText(i));
        // Six exercises give four entries: the choice of all, the full exercise, then each
        // teacher's exercise once, by name.
        QCOMPARE(listed, QStringList({"Tous les exercices", "Exercice complet", "Débutants", "Niveau 2"}));

        // The two filters combine. The full exercise has 4 rows, three of alice and one of bob;
        // with bob chosen 1 remains, and "Niveau 2" with alice gives 0 because only chloe did it.
        const struct {
            const char* exercise;
            const char* pupil;  // nullptr: every pupil
            int rows;
        } cases[] = {
            {"Débutants", nullptr, 1},
            {"Exercice complet", nullptr, 4},
            {"Exercice complet", "bob", 1},
            {"Niveau 2", "alice", 0},
            {"Tous les exercices", nullptr, 6},
        };
        for (const auto& c : cases) {
            exercises->setCurrentIndex(exercises->findText(QString::fromUtf8(c.exercise)));
            // Both filters keep their choice from one case to the next, so each case sets both;
            // index 0 is the entry for every pupil.
            window_->pupilFilter()->setCurrentIndex(c.pupil ? window_->pupilFilter()->findText(c.pupil) : 0);
            QVERIFY2(view->model()->rowCount() == c.rows, c.exercise);
            // Index 0 is the choice of all exercises, whose text is no row's exercise name, so the
            // rows are compared only for the other choices.
            for (int row = 0; row < view->model()->rowCount() && exercises->currentIndex() > 0; ++row)
                QCOMPARE(cell(view, row, static_cast<int>(TableColumn::exercise)), QString::fromUtf8(c.exercise));
        }

        // The per-pupil summary and the chart follow it; a reload keeps it.
        window_->pupilFilter()->setCurrentIndex(0);
        exercises->setCurrentIndex(exercises->findText("Débutants"));
        QTableView* pupils = window_->pupilView();
        QCOMPARE(cell(pupils, rowOf(pupils, "bob"), 1), QStringLiteral("1"));
        // A pupil with nothing left after the filter keeps a row with a count of 0 rather than
        // disappearing from the summary.
        QCOMPARE(cell(pupils, rowOf(pupils, "alice"), 1), QStringLiteral("0"));
        window_->reload();
        QCOMPARE(exercises->currentText(), QStringLiteral("Débutants"));
        QCOMPARE(view->model()->rowCount(), 1);
    }

    void filtersByPupilAndByDates() {
        QTableView* view = window_->exerciseView();
        window_->pupilFilter()->setCurrentIndex(window_->pupilFilter()->findText("bob"));
        QCOMPARE(view->model()->rowCount(), 2);
        window_->pupilFilter()->setCurrentIndex(0);  // every pupil
        QCOMPARE(view->model()->rowCount(), 6);

        window_->firstDayEdit()->setDate(QDate(2024, 3, 5));
        window_->lastDayEdit()->setDate(QDate(2024, 3, 11));
        // Both end days count whole: alice's exercise at 10:00 on the last day is in. Her 04/03
        // and 18/03 and bob's 12/03 fall outside.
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
        // The latest exercise, on 18/03, has no mark, so the last mark is the 15 of 11/03. That
        // exercise still counts among the 3 above.
        QCOMPARE(cell(pupils, alice, 2), QStringLiteral("15,00"));    // last mark
        QCOMPARE(cell(pupils, alice, 3), QStringLiteral("15,00"));    // best
        // (10 + 15) / 2 = 12.5: the exercise without a mark is left out, not counted as 0.
        QCOMPARE(cell(pupils, alice, 4), QStringLiteral("12,50"));    // mean
        QCOMPARE(cell(pupils, alice, 5), QStringLiteral("—"));        // two marks tell no trend
        QCOMPARE(cell(pupils, rowOf(pupils, "chloe"), 5), QStringLiteral("—"));
    }

    void trendFromFiveMarksUp() {
        // Eve's last marks rise by two a time; frank has four marks only.
        std::string eve = header;
        std::string frank = header;
        for (int i = 0; i < 5; ++i) {
            // Days run from 10 to 14 for eve and 10 to 13 for frank. With whole numbers only, it
            // is the days above 12 that tell day from month, so keep at least one in each file.
            const std::string day = std::to_string(10 + i) + "/04/2024 10:00:00";
            // Marks 8, 10, 12, 14, 16: a steady step of 2, hence the "+2,0" expected below.
            eve += exercise(day, 10, 2 + i, std::to_string(8 + 2 * i));
            // Marks 20, 16, 12, 8: a clear fall, so the dash expected for frank comes from having
            // too few marks, not from flat ones.
            if (i < 4) frank += exercise(day, 5, 5 - i, std::to_string(20 - 4 * i));
        }
        writeFile(homes_ / "eve/Solfanterra/Résultats.txt", eve);
        writeFile(homes_ / "frank/Solfanterra/Résultats.txt", frank);
        // Reads the new files at once instead of waiting for the window to notice them.
        window_->reload();
        QTableView* pupils = window_->pupilView();
        QCOMPARE(cell(pupils, rowOf(pupils, "eve"), 1), QStringLiteral("5"));
        QCOMPARE(cell(pupils, rowOf(pupils, "eve"), 5), QStringLiteral("↗ +2,0"));
        QCOMPARE(cell(pupils, rowOf(pupils, "frank"), 5), QStringLiteral("—"));
    }

    void marksHaveTwoDecimalsInTheTeachersOwnSeparatorAndAlignRight() {
        QTableView* view = window_->exerciseView();
        view->sortByColumn(static_cast<int>(TableColumn::grade), Qt::DescendingOrder);
        const QModelIndex mark = view->model()->index(0, static_cast<int>(TableColumn::grade));
        QCOMPARE(mark.data().toString(), QStringLiteral("20,00"));
        QCOMPARE(view->model()->index(1, static_cast<int>(TableColumn::grade)).data().toString(),
                 QStringLiteral("15,00"));
        QVERIFY(mark.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        // The same index is read again without a reload: the text must be made for the default
        // locale at the moment it is asked for, not stored.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Kept in a variable and compared only after French is restored: a failing QCOMPARE
        // returns at once and would leave the English locale to the following tests.
        const QString english = mark.data().toString();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QCOMPARE(english, QStringLiteral("20.00"));
        // Row 0 is still bob's exercise marked 20, whose file gives an average of "5,25".
        QCOMPARE(view->model()->index(0, static_cast<int>(TableColumn::average)).data().toString(),
                 QStringLiteral("5,25 s"));
    }

    void chartHasOneSeriesPerSelectedPupil() {
        QTableView* pupils = window_->pupilView();
        // Few pupils: every one is charted at first.
        QCOMPARE(window_->chart()->chart()->series().size(), 3);
        // Starts from no selection, since all three pupils are selected at first; the Select flag
        // below then adds a row without dropping the one before.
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
        // Points are in date order, the mark as y: 10 on 04/03, then 15 on 11/03.
        QCOMPARE(alice->at(0).y(), 10.0);
        QCOMPARE(alice->at(1).y(), 15.0);
        QVERIFY(alice->at(0).x() < alice->at(1).x());
        QCOMPARE(bob->count(), 2);
    }

    void chartFollowsThePupilFilterAndListsOnlyPupilsWithMarks() {
        MarkChart* chart = window_->chart();
        QCOMPARE(seriesNames(chart), QStringList({"alice", "bob", "chloe"}));
        window_->pupilFilter()->setCurrentIndex(window_->pupilFilter()->findText("bob"));
        QCOMPARE(seriesNames(chart), QStringList({"bob"}));
        QCOMPARE(legendEntries(chart), 1);
        window_->pupilFilter()->setCurrentIndex(0);
        QCOMPARE(seriesNames(chart), QStringList({"alice", "bob", "chloe"}));

        // From the 13th on, only alice's exercise without a mark and bob's 5: alice has no line.
        window_->firstDayEdit()->setDate(QDate(2024, 3, 12));
        // The first day itself counts: bob's 5 was made on 12/03. Chloe's only exercise, on 06/03,
        // is out.
        QCOMPARE(seriesNames(chart), QStringList({"bob"}));
        QCOMPARE(legendEntries(chart), 1);
        window_->pupilFilter()->setCurrentIndex(window_->pupilFilter()->findText("alice"));
        QVERIFY(chart->chart()->series().isEmpty());
        QCOMPARE(legendEntries(chart), 0);
    }

    void chartPointsOnItsEdgesAreInsideItsAxes() {
        const QList<QAbstractAxis*> marks = window_->chart()->chart()->axes(Qt::Vertical);
        const QList<QAbstractAxis*> dates = window_->chart()->chart()->axes(Qt::Horizontal);
        // The series share a single pair of axes, so checking these two covers all the points.
        QCOMPARE(marks.size(), 1);
        QCOMPARE(dates.size(), 1);
        auto* mark_axis = qobject_cast<QValueAxis*>(marks[0]);
        auto* date_axis = qobject_cast<QDateTimeAxis*>(dates[0]);
        QVERIFY(mark_axis && date_axis);
        // Bob's 20 and the first and last dates are points of the chart, drawn whole.
        QVERIFY(mark_axis->max() > 20.0 && mark_axis->min() < 0.0);
        // Starting from the opposite extremes lets the first point replace both. lowest() is
        // needed for the maximum: min() of a floating type is its smallest positive value.
        qreal first = std::numeric_limits<qreal>::max();
        qreal last = std::numeric_limits<qreal>::lowest();
        for (QAbstractSeries* series : window_->chart()->chart()->series())
            for (const QPointF& point : qobject_cast<QLineSeries*>(series)->points()) {
                first = std::min(first, point.x());
                last = std::max(last, point.x());
            }
        // The x values are milliseconds since the epoch, like the axis ends they are compared
        // with. Strictly inside, because a point on the edge itself would be drawn cut in half.
        QVERIFY(date_axis->min().toMSecsSinceEpoch() < first);
        QVERIFY(date_axis->max().toMSecsSinceEpoch() > last);
    }

    void everyColumnShowsAtTheFirstSize() {
        // A pupil with a long full name: the pupil columns elide it, the others stay whole.
        writeFile(homes_ / "dimitri-alexandre-de-la-fontaine-saint-exupery/Solfanterra/Résultats.txt",
                  header + exercise("07/03/2024 09:00:00", 30, 29, "19,33"));
        // Loaded before the window is shown, so the long name is there when the columns get their
        // first widths.
        window_->reload();
        window_->show();
        // Section and cell positions are meaningful only once the window is laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QCOMPARE(window_->size(), QSize(1225, 785));
        verifyEveryColumnShows(window_->exerciseView());
        verifyEveryColumnShows(window_->pupilView());
    }

    void qtsOwnTextsAreFrench() {
        // Has to come before the button box is built, as the buttons take their texts from the
        // translations loaded at that time.
        QVERIFY2(loadQtFrenchTexts(*QCoreApplication::instance()),
                 "Qt's French translation is missing: install qt6-translations-l10n");
        QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
        // The ampersand only marks the keyboard shortcut letter and is not part of the word.
        QCOMPARE(buttons.button(QDialogButtonBox::Open)->text().remove('&'), QStringLiteral("Ouvrir"));
    }

    void damagedLineIsListedWithItsFileAndNumber() {
        QListWidget* problems = window_->problemList();
        QCOMPARE(problems->count(), 1);
        const QString text = problems->item(0)->text();
        QVERIFY2(text.contains("bob/Solfanterra/Résultats.txt, ligne 3"), qPrintable(text));
        // The text is quoted decoded: byte E9 of the file has become "é".
        QVERIFY2(text.contains("« détruit »"), qPrintable(text));
    }

    void newLineOfAPupilAppearsWithoutAnyAction() {
        QTableView* view = window_->exerciseView();
        QCOMPARE(view->model()->rowCount(), 6);
        const ExerciseTotals totals{2, 2, 0, 0, 20};
        appendResultsLine(homes_ / "chloe/Solfanterra/Résultats.txt", [&] {
            return exerciseLine({LocalDateTime{2024, 3, 20, 9, 30, 0, 0}, totals, 4, {}},
                                FrenchLocaleFormat());
        });
        // The save renames a new file over the old one: the watcher must see it.
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 7, 10000);
        // A new pupil's first save, in a home that had no results folder yet.
        fs::create_directory(homes_ / "dan");
        // The results folder does not exist yet: the save has to create it, and the window has to
        // notice a file in a home where there was none.
        appendResultsLine(homes_ / "dan/Solfanterra/Résultats.txt", [&] {
            return exerciseLine({LocalDateTime{2024, 3, 20, 9, 40, 0, 0}, totals, 4, {}},
                                FrenchLocaleFormat());
        });
        // Tries again while running the event loop, for up to 10 seconds: the watcher's news
        // arrives as an event, so a plain QCOMPARE here would be too early.
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 8, 10000);
        // The pupils charted before stay charted, by name; the newcomer waits to be chosen.
        QStringList charted;
        for (QAbstractSeries* series : window_->chart()->chart()->series())
            charted.append(series->name());
        QCOMPARE(charted, QStringList({"alice", "bob", "chloe"}));
        // The newcomer is in the summary at once, though not yet in the chart.
        QCOMPARE(window_->pupilView()->model()->rowCount(), 4);
    }

    void exportWritesTheRowsShown() {
        window_->pupilFilter()->setCurrentIndex(window_->pupilFilter()->findText("alice"));
        const QString file = root_->filePath("export.csv");
        // An empty text means success; otherwise the result would be the reason for the failure,
        // which QCOMPARE then prints.
        QCOMPARE(window_->exportShownRows(file, CsvForm::french), QString());
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QCOMPARE(lines.size(), 5);  // header, three rows, and the end after the last CR LF
        QVERIFY(lines[1].startsWith("\"alice\""));
    }

    void pageHoldsTheWholeClassWhateverTheFilter() {
        window_->pupilFilter()->setCurrentIndex(window_->pupilFilter()->findText("alice"));
        const QString file = root_->filePath("bilan.html");
        QCOMPARE(window_->saveClassPage(file), QString());
        QFile page(file);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        QVERIFY(html.startsWith("<!DOCTYPE html>"));
        // All three must be in the page although the window shows only alice's rows at this point.
        for (const char* pupil : {">alice</th>", ">bob</th>", ">chloe</th>"}) QVERIFY2(html.contains(pupil), pupil);
        // A folder where the page should go: the French reason, for the window's message box.
        QCOMPARE(window_->saveClassPage(root_->path()),
                 QStringLiteral("ne peut écrire %1 : c'est un dossier").arg(root_->path()));
    }

private:
    // Owns the folder on disk and deletes it when reset. Declared before the window so that, as in
    // cleanup(), the window would be destroyed first.
    std::unique_ptr<QTemporaryDir> root_;
    // Only a path inside `root_`: it keeps its value after cleanup(), but the folder is then gone
    // until init() sets a new one.
    fs::path homes_;
    std::unique_ptr<SummaryWindow> window_;
};

// Supplies a main() that creates the QApplication the widgets need, then runs the private slots as
// tests.
QTEST_MAIN(SummaryWindowTest)
#include "test_summary_window.moc"
