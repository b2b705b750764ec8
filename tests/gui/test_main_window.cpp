// The main window as the pupil sees it: layout, mouse routing, and the exercise driven by
// real presses while a playback runs (virtual time, recording MIDI port).
#include <fstream>
#include <QtTest>

#include "tests/gui/window_fixture.h"

using battues::testing::WindowFixture;

namespace {
// Runs an action when the watched widget receives its first mouse press.
class RunOnFirstPress : public QObject {
public:
    explicit RunOnFirstPress(std::function<void()> action) : action_(std::move(action)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && action_) {
            auto action = std::move(action_);
            action_ = nullptr;
            action();
        }
        return false;
    }

private:
    std::function<void()> action_;
};
}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensBorderlessCentredWithTheStartLayout();
    void controlsSitWhereTheLayoutPutsThem();
    void pressesOnLabelsFramesAndTheShapeDoNothing();
    void marginAndBoardPressesReachTheBoardHandler();
    void rightAnswerWhileThePlaybackRuns();
    void wrongAnswerThenStop();
    void quickSecondPressWhileBravoSoundsCountsOnce();
    void highlightInvertsExactlyTheCellUnderIt();
    void thirtyQuestionsThenNoMore();
    void closeRequestFromTheSystemSavesTheLine();
    void closeRequestWhoseSaveFailsKeepsTheWindow();
};

void MainWindowTest::opensBorderlessCentredWithTheStartLayout() {
    WindowFixture f;
    QCOMPARE(f.form.size(), QSize(640, 480));
    QVERIFY(f.form.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(f.form.windowTitle(), QString::fromUtf8("Reconnaissance auditive de battues"));
    QVERIFY(!f.form.windowIcon().isNull());
    const QRect screen = f.form.screen()->geometry();
    QCOMPARE(f.form.geometry().center().x() - screen.center().x(), 0);
    QVERIFY(std::abs(f.form.geometry().center().y() - screen.center().y()) <= 1);
    QCOMPARE(f.form.palette().color(QPalette::Window), QColor(193, 210, 255));

    QVERIFY(f.form.BitBtn1->isVisible());
    QVERIFY(f.form.BitBtn5->isVisible());
    QVERIFY(!f.form.BitBtn3->isVisible());
    QVERIFY(!f.form.BitBtn4->isVisible());
    QVERIFY(!f.form.Shape1->isVisible());
    QVERIFY(!f.form.Label1->isVisible());
    QVERIFY(!f.form.Label2->isVisible());
    QCOMPARE(f.form.Label9->text(), QString());
    QCOMPARE(f.form.Label3->text(), QString("Questions: 0"));
    QCOMPARE(f.form.Label4->text(), QString("Justes : 0"));
    QCOMPARE(f.form.Label5->text(), QString("Fausses : 0"));
    QCOMPARE(f.form.Label6->text(), QString("Abandons : 0"));
    QCOMPARE(f.form.Label7->text(), QString::fromUtf8("Réflexion moy.: "));
    QCOMPARE(f.form.Label8->text(), QString("Note  :"));
    QCOMPARE(f.form.Label11->text(), QString::fromUtf8("Reconnaissance auditive de battues"));
    // The four picture buttons show their glyph only.
    for (QPushButton* b : {f.form.BitBtn1, f.form.BitBtn3, f.form.BitBtn4, f.form.BitBtn5}) {
        QVERIFY(b->text().isEmpty());
        QVERIFY(!b->icon().isNull());
    }
    // Tab order: question, STOP, loudspeaker, quit.
    QCOMPARE(f.form.BitBtn1->nextInFocusChain(), static_cast<QWidget*>(f.form.BitBtn3));
    QCOMPARE(f.form.BitBtn3->nextInFocusChain(), static_cast<QWidget*>(f.form.BitBtn4));
    QCOMPARE(f.form.BitBtn4->nextInFocusChain(), static_cast<QWidget*>(f.form.BitBtn5));
}

void MainWindowTest::controlsSitWhereTheLayoutPutsThem() {
    WindowFixture f;
    const std::pair<QWidget*, QRect> fixed[] = {
        {f.form.BitBtn1, {111, 436, 38, 36}}, {f.form.BitBtn3, {64, 436, 38, 36}},
        {f.form.BitBtn4, {16, 436, 38, 36}},  {f.form.BitBtn5, {608, 448, 25, 25}},
        {f.form.Bevel3, {3, 3, 633, 473}},    {f.form.Image1, {10, 17, 617, 405}},
    };
    for (const auto& [widget, rect] : fixed) QCOMPARE(widget->geometry(), rect);
    const std::pair<QWidget*, QPoint> corners[] = {
        {f.form.Label3, {228, 424}}, {f.form.Label4, {228, 440}}, {f.form.Label5, {228, 456}},
        {f.form.Label6, {404, 424}}, {f.form.Label7, {404, 440}}, {f.form.Label8, {404, 456}},
        {f.form.Label9, {32, 423}},  {f.form.Label11, {218, 1}},  {f.form.Label1, {484, 456}},
    };
    for (const auto& [widget, corner] : corners) QCOMPARE(widget->pos(), corner);
    QCOMPARE(f.form.Label3->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(f.form.Label11->palette().color(QPalette::Window), QColor(12, 1, 222));
    QCOMPARE(f.form.Label11->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    QCOMPARE(f.form.Label3->font().pixelSize(), 11);
    QVERIFY(f.form.Label3->font().bold());
    QCOMPARE(f.form.Label3->height(), 13);
}

void MainWindowTest::pressesOnLabelsFramesAndTheShapeDoNothing() {
    WindowFixture f;
    auto untouched = [&f] {
        f.record().clic = -99;
        f.record().arret = false;
    };
    const QPoint places[] = {
        {230, 426},  // a scoreboard label
        {300, 5},    // the title strip, over the top margin too
        {300, 1},
        {5, 430},    // inside the frame, off the board
        {400, 470},
    };
    for (const QPoint& at : places) {
        untouched();
        QTest::mouseClick(f.form.windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(f.record().clic, -99);
        QVERIFY(!f.record().arret);
    }
    // The highlight, once shown, takes presses over the board.
    f.record().battue = 8;
    f.form.exercise().inversionvideo();
    untouched();
    QTest::mouseClick(f.form.windowHandle(), Qt::LeftButton, {}, f.form.Shape1->geometry().center());
    QCOMPARE(f.record().clic, -99);
    QVERIFY(!f.record().arret);
}

void MainWindowTest::marginAndBoardPressesReachTheBoardHandler() {
    WindowFixture f;
    const std::pair<QPoint, int> window_presses[] = {{{638, 478}, 37}, {{50, 0}, 1}, {{1, 100}, 7},
                                                     {{637, 90}, 13}};
    for (const auto& [at, cell] : window_presses) {
        f.record().clic = -99;
        // Through the window, so the press goes to whatever lies under it.
        QTest::mouseClick(f.form.windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(f.record().clic, cell);
        QVERIFY(f.record().arret);
    }
    const std::pair<QPoint, int> picture_presses[] = {
        {{0, 0}, 1},     {{102, 80}, 1}, {{103, 80}, 2}, {{102, 81}, 7},
        {{514, 0}, 5},   {{515, 0}, 6},  {{616, 404}, 30}};
    for (const auto& [at, cell] : picture_presses) {
        f.record().clic = -99;
        QTest::mouseClick(f.form.windowHandle(), Qt::LeftButton, {}, at + f.form.Image1->pos());
        QCOMPARE(f.record().clic, cell);
    }
    // Right and middle buttons count alike; each press of a double click counts.
    f.record().clic = -99;
    QTest::mouseClick(f.form.Image1, Qt::RightButton, {}, QPoint(200, 100));
    QCOMPARE(f.record().clic, 8);
    f.record().clic = -99;
    QTest::mouseClick(f.form.Image1, Qt::MiddleButton, {}, QPoint(300, 100));
    QCOMPARE(f.record().clic, 9);
}

void MainWindowTest::rightAnswerWhileThePlaybackRuns() {
    WindowFixture f;
    f.nextQuestionIs(16);
    f.pressCellAt(f.clock.now() + 2000, 16);
    QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.record().nbjustes, 1);
    QCOMPARE(f.record().nbquestions, 1);
    QCOMPARE(f.form.Label9->text(), QString("5 temps 2+3"));
    QVERIFY(f.form.Shape1->isVisible());
    QCOMPARE(f.form.Shape1->geometry(), QRect(10 + 3 * 103, 17 + 2 * 81, 100, 80));
    QVERIFY(!f.form.BitBtn3->isVisible());
    QVERIFY(f.form.BitBtn1->isVisible());
    QVERIFY(f.form.BitBtn4->isVisible());
    QCOMPARE(f.form.Label4->text(), QString("Justes : 1"));
    QCOMPARE(f.form.Label8->text(), QString("Moyenne  : 20"));
    // The playback ended at the press: bravo is the last thing heard.
    const auto notes = f.port.noteOns();
    QCOMPARE(std::vector<int>(notes.end() - 5, notes.end()), (std::vector<int>{86, 87, 88, 89, 90}));
    QVERIFY(notes.size() < 5 + 36);
    QVERIFY(!f.form.Label1->text().isEmpty());
}

void MainWindowTest::wrongAnswerThenStop() {
    WindowFixture f;
    f.nextQuestionIs(2);
    f.pressCellAt(f.clock.now() + 1000, 3);
    QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.record().nbfausses, 1);
    QVERIFY(f.record().attente);
    QVERIFY(f.form.BitBtn3->isVisible());
    QVERIFY(!f.form.Shape1->isVisible());
    QCOMPARE(f.form.Label5->text(), QString("Fausses : 1"));
    f.port.clear();
    // The loudspeaker replays; STOP pressed during the replay gives the question up.
    f.clickAt(f.clock.now() + 1500, f.form.BitBtn3);
    QTest::mouseClick(f.form.BitBtn4, Qt::LeftButton);
    QCOMPARE(f.record().nbabandons, 1);
    QVERIFY(!f.record().attente);
    QCOMPARE(f.form.Label9->text(), QString::fromUtf8("2 temps réguliers"));
    QCOMPARE(f.form.Shape1->geometry(), QRect(10 + 103, 17, 100, 80));
    QVERIFY(f.form.Shape1->isVisible());
    const auto notes = f.port.noteOns();
    QVERIFY(notes.size() >= 11);
    for (auto it = notes.end() - 10; it != notes.end(); ++it) QVERIFY(*it >= 72 && *it <= 95);
    QCOMPARE(f.form.Label6->text(), QString("Abandons : 1"));
}

void MainWindowTest::quickSecondPressWhileBravoSoundsCountsOnce() {
    WindowFixture f;
    f.nextQuestionIs(5);
    f.pressCellAt(f.clock.now() + 1000, 5);
    // When the first right press is handled, bravo starts at once; 100 ms into it a second
    // press on the same cell and a STOP press are made. They wait in the queue and are
    // handled inside the highlight's message processing, while the answer is being closed.
    bool second_posted = false;
    RunOnFirstPress hook([&] {
        f.clock.at(f.clock.now() + 100, [&] {
            WindowFixture::postClick(f.form.Image1, WindowFixture::cellCentre(5));
            WindowFixture::postClick(f.form.BitBtn3, f.form.BitBtn3->rect().center());
            second_posted = true;
        });
    });
    f.form.Image1->installEventFilter(&hook);
    QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
    QVERIFY(second_posted);
    QCOMPARE(f.record().nbjustes, 1);
    QCOMPARE(f.record().nbabandons, 0);
    QCOMPARE(f.record().nbfausses, 0);
    const auto notes = f.port.noteOns();
    QCOMPARE(std::count(notes.begin(), notes.end(), 86), 1L);
    QCOMPARE(std::count(notes.begin(), notes.end(), 30), 0L);  // no erreur either
    QCOMPARE(f.record().reflexion, 1.0);
    QCOMPARE(f.form.Label4->text(), QString("Justes : 1"));
    QCOMPARE(f.form.Label6->text(), QString("Abandons : 0"));
}

void MainWindowTest::highlightInvertsExactlyTheCellUnderIt() {
    for (int metre : {1, 30}) {
        WindowFixture f;
        const QImage board = QImage(":/board.png").convertToFormat(QImage::Format_RGB32);
        f.record().battue = metre;
        f.form.exercise().inversionvideo();
        const QImage shot = f.form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect highlight = f.form.Shape1->geometry();
        const QRect picture = f.form.Image1->geometry();
        int inverted = 0;
        for (int y = picture.top(); y <= picture.bottom(); ++y) {
            for (int x = picture.left(); x <= picture.right(); ++x) {
                const QRgb under = board.pixel(x - picture.left(), y - picture.top()) & 0xFFFFFF;
                const QRgb shown = shot.pixel(x, y) & 0xFFFFFF;
                const bool inside = highlight.contains(x, y);
                if (inside) ++inverted;
                if (shown != (inside ? (under ^ 0xFFFFFF) : under)) {
                    QFAIL(qPrintable(QString("metre %1: pixel %2,%3").arg(metre).arg(x).arg(y)));
                }
            }
        }
        QCOMPARE(inverted, 100 * 80);
    }
}

void MainWindowTest::thirtyQuestionsThenNoMore() {
    WindowFixture f;
    QSet<int> asked;
    for (int q = 0; q < 30; ++q) {
        QVERIFY(f.form.BitBtn1->isVisible());
        f.clickAt(f.clock.now() + 10, f.form.BitBtn3);
        QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
        asked.insert(f.record().battue);
    }
    QCOMPARE(asked.size(), 30);
    QVERIFY(!f.form.BitBtn1->isVisible());
    QVERIFY(f.form.BitBtn4->isVisible());
    QCOMPARE(f.form.Label3->text(), QString("Questions: 30"));
}

void MainWindowTest::closeRequestFromTheSystemSavesTheLine() {
    QTemporaryDir home;
    const std::filesystem::path file = std::filesystem::path(home.path().toStdString()) / "r.txt";
    WindowFixture f(file);
    f.form.show();
    f.clickAt(f.clock.now() + 10, f.form.BitBtn3);
    QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.record().nbquestions, 1);
    f.record().arret = false;
    QVERIFY(f.form.close());
    QVERIFY(!f.form.isVisible());
    QVERIFY(f.record().arret);  // a playback in progress would stop
    std::ifstream in(file, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QVERIFY2(saved.find(", Questions: 1, Justes: 0, Fausses: 0, Abandons: 1, ") != std::string::npos,
             saved.c_str());
    QVERIFY(f.errors.isEmpty());
}

void MainWindowTest::closeRequestWhoseSaveFailsKeepsTheWindow() {
    QTemporaryDir home;
    const std::filesystem::path blocker = std::filesystem::path(home.path().toStdString()) / "x";
    std::ofstream(blocker).put('x');  // a file where the results folder should be made
    WindowFixture f(blocker / "r.txt");
    f.form.show();
    f.clickAt(f.clock.now() + 10, f.form.BitBtn3);
    QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
    QVERIFY(!f.form.close());
    QVERIFY(f.form.isVisible());
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.errors[0].startsWith(QString::fromUtf8("Ne peut ")));
}

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
