// A teacher's exercise in the Qt window: its name in the title strip, the drawings it does not
// ask veiled, unavailable to screen readers and skipped by the focus frame, and its end: the
// question button disabled, "Exercice terminé" shown and told.
#include <QAccessible>
#include <QtTest>

#include "app/board_accessible.h"
#include "exercise/window_layout.h"
#include "tests/gui/window_fixture.h"

using battues::ExerciseSettings;
using battues::testing::WindowFixture;

namespace {

const char* const unwritable = "/proc/battues-unwritable/Résultats.txt";

// "2 temps réguliers", "3 temps réguliers", "4 temps réguliers": cells 2, 5 and 10.
ExerciseSettings beginners(std::string name = "Débutants") {
    return {std::move(name), {2, 5, 10}, std::nullopt, 4};
}

}  // namespace

class TeacherWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QApplication::setActiveWindow(nullptr); }
    void titleStripNamesTheExerciseWithinTheFrame();
    void veiledDrawingsAreUnavailableToScreenReaders();
    void arrowsSkipTheVeiledDrawings();
    void onlyTheVeiledDrawingsArePaintedOver();
    void lastQuestionDisablesTheQuestionButtonAndTellsTheEnd();
};

void TeacherWindowTest::titleStripNamesTheExerciseWithinTheFrame() {
    const QString title = QString::fromUtf8(battues::window_layout::title);
    {
        WindowFixture f(unwritable, beginners());
        QCOMPARE(f.form.Label11->text(), title + QString::fromUtf8(" — Débutants"));
    }
    {
        WindowFixture f(unwritable, beginners(std::string(80, 'M')));
        QVERIFY2(f.form.Label11->text().endsWith(QString::fromUtf8("…")), qPrintable(f.form.Label11->text()));
        QVERIFY(f.form.Label11->text().startsWith(title + QString::fromUtf8(" — M")));
        QVERIFY2(f.form.Label11->geometry().right() < battues::window_layout::title_strip_right,
                 qPrintable(QString::number(f.form.Label11->geometry().right())));
    }
    {
        WindowFixture f;  // the full exercise: the title alone
        QCOMPARE(f.form.Label11->text(), title);
    }
}

void TeacherWindowTest::veiledDrawingsAreUnavailableToScreenReaders() {
    WindowFixture f(unwritable, beginners());
    for (int cell = 1; cell <= 30; ++cell) {
        QAccessibleInterface* shown = battues::boardCell(*f.form.Image1, cell);
        QVERIFY(shown != nullptr);
        const bool asked = cell == 2 || cell == 5 || cell == 10;
        QCOMPARE(bool(shown->state().disabled), !asked);
        QCOMPARE(bool(shown->state().focusable), asked);
    }
}

void TeacherWindowTest::arrowsSkipTheVeiledDrawings() {
    WindowFixture f(unwritable, beginners());
    struct Step {
        Qt::Key key;
        int cell;
    };
    // From no frame: the first asked drawing, then over the veiled ones.
    const Step steps[] = {{Qt::Key_Right, 2}, {Qt::Key_Right, 5}, {Qt::Key_Down, 10},
                          {Qt::Key_Down, 10}, {Qt::Key_Left, 10}, {Qt::Key_Up, 5}, {Qt::Key_Left, 2}};
    for (const Step& step : steps) {
        QTest::keyClick(&f.form, step.key);
        QCOMPARE(f.form.Image1->focusCell(), step.cell);
    }
}

void TeacherWindowTest::onlyTheVeiledDrawingsArePaintedOver() {
    WindowFixture f(unwritable, beginners());
    const QImage shown = f.form.Image1->grab().toImage();
    const QImage board = f.form.Image1->picture().toImage();
    // The middle of each card: white on the board picture.
    for (int cell = 1; cell <= 30; ++cell) {
        const QPoint middle((cell - 1) % 6 * 102 + 53, (cell - 1) / 6 * 80 + 45);
        const bool asked = cell == 2 || cell == 5 || cell == 10;
        QCOMPARE(shown.pixel(middle) == board.pixel(middle), asked);
    }
}

void TeacherWindowTest::lastQuestionDisablesTheQuestionButtonAndTellsTheEnd() {
    WindowFixture f(unwritable, beginners());
    for (int question = 1; question <= 4; ++question) {
        QVERIFY(f.form.BitBtn1->isEnabled());
        f.clickAt(f.clock.now() + 10, f.form.BitBtn3);
        QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
        QCOMPARE(f.record().nbquestions, question);
    }
    QVERIFY(!f.form.BitBtn1->isEnabled());
    QVERIFY2(f.form.Label9->text().startsWith(QString::fromUtf8("Exercice terminé")),
             qPrintable(f.form.Label9->text()));
    QVERIFY2(f.form.lastSpokenOutcome().contains(QString::fromUtf8("Exercice terminé")),
             qPrintable(f.form.lastSpokenOutcome()));
    // Space asks nothing more: it replays the last metre, as after the full exercise's last.
    f.port.clear();
    QTest::keyClick(&f.form, Qt::Key_Space);
    QCOMPARE(f.record().nbquestions, 4);
    QVERIFY(!f.port.noteOns().empty());
}

QTEST_MAIN(TeacherWindowTest)
#include "test_teacher_window.moc"
