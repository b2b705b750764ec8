// The window as a screen reader meets it, through Qt's accessibility layer (what its AT-SPI
// bridge answers, and the events the window sends it): the keyboard frame is the accessible
// focus, a cell's press action answers as a click on it, each outcome is told as a new
// notification in a status bar, and the window is a frame of what is on screen, in reading
// order.
#include <QAccessible>
#include <QtTest>
#include <set>

#include "rhythm/metre_catalogue.h"
#include "tests/gui/window_fixture.h"

using battues::testing::WindowFixture;

namespace {

// Every accessibility event the window sends, with what it was about at that moment.
struct Sent {
    QAccessible::Event type;
    QAccessibleInterface* about;
    QAccessible::Role role;
    QString name;
    QAccessible::State changed;  // of a state change
};
std::vector<Sent>& sent() {
    static std::vector<Sent> events;
    return events;
}
void recordEvent(QAccessibleEvent& event) {
    QAccessibleInterface* about = event.accessibleInterface();
    if (about == nullptr) return;
    QAccessible::State changed;
    if (event.type() == QAccessible::StateChanged)
        changed = static_cast<QAccessibleStateChangeEvent&>(event).changedStates();
    sent().push_back({event.type(), about, about->role(), about->text(QAccessible::Name), changed});
}

std::vector<Sent> sentOfType(QAccessible::Event type) {
    std::vector<Sent> matching;
    for (const Sent& event : sent())
        if (event.type == type) matching.push_back(event);
    return matching;
}

// What each notification shown said, in order: the text of its one label.
QStringList notificationsShown() {
    QStringList told;
    for (const Sent& event : sentOfType(QAccessible::ObjectShow))
        if (event.role == QAccessible::Notification && event.about->childCount() == 1)
            told << event.about->child(0)->text(QAccessible::Name);
    return told;
}

// The window under test, with the events it sends recorded.
struct ReaderFixture : WindowFixture {
    ReaderFixture() {
        sent().clear();
        form.setAccessibleEventSink(recordEvent);
    }
};

QAccessibleInterface* frameOf(WindowFixture& f) { return QAccessible::queryAccessibleInterface(&f.form); }
QAccessibleInterface* boardOf(WindowFixture& f) { return QAccessible::queryAccessibleInterface(f.form.Image1); }

// The frame's children as "name" lines, roles aside for the controls named after their text.
QStringList childrenOf(QAccessibleInterface* frame) {
    QStringList children;
    for (int i = 0; i < frame->childCount(); ++i) children << frame->child(i)->text(QAccessible::Name);
    return children;
}

QString metreName(int m) { return QString::fromStdString(battues::nombattue(m)); }

}  // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void frameMovesTheAccessibleFocus();
    void aScreenReaderComingLateIsToldTheActiveWindowAndItsFocus();
    void pressActionAnswersAsAClickOnTheCell();
    void outcomesAreToldAsNewNotificationsAndNothingChangesForTheEye();
    void windowIsAFrameOfWhatIsShownInReadingOrder();
};

void ScreenReaderTest::init() { QApplication::setActiveWindow(nullptr); }

void ScreenReaderTest::frameMovesTheAccessibleFocus() {
    ReaderFixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    QAccessibleInterface* board = boardOf(f);
    const std::pair<Qt::Key, int> moves[] = {
        {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Down, 8}, {Qt::Key_Left, 7}, {Qt::Key_Up, 1}};
    for (const auto& [key, cell] : moves) {
        sent().clear();
        QTest::keyClick(&f.form, key);
        const auto focus = sentOfType(QAccessible::Focus);
        QCOMPARE(focus.size(), std::size_t{1});
        QCOMPARE(focus.front().about, board->child(cell - 1));
        QCOMPARE(focus.front().name, metreName(cell));
        QCOMPARE(board->focusChild(), board->child(cell - 1));
        for (int other = 1; other <= 30; ++other) {
            const QAccessible::State state = board->child(other - 1)->state();
            QVERIFY(state.focusable);
            QCOMPARE(bool(state.focused), other == cell);
        }
    }
    // At the board's edge the frame stays where it is: nothing new to say.
    sent().clear();
    QTest::keyClick(&f.form, Qt::Key_Up);
    QVERIFY(sentOfType(QAccessible::Focus).empty());
    // Back in the window from another one, the focus is on the frame's cell again, after the
    // window's own.
    QTest::keyClick(&f.form, Qt::Key_Down);
    QApplication::setActiveWindow(nullptr);
    sent().clear();
    QApplication::setActiveWindow(&f.form);
    QTRY_VERIFY(!sentOfType(QAccessible::Focus).empty() &&
                sentOfType(QAccessible::Focus).back().about == board->child(7 - 1));
}

void ScreenReaderTest::aScreenReaderComingLateIsToldTheActiveWindowAndItsFocus() {
    ReaderFixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    QTest::keyClick(&f.form, Qt::Key_Right);
    QTest::keyClick(&f.form, Qt::Key_Right);
    QCoreApplication::processEvents();
    sent().clear();
    // Qt's bridge says so when it connects to the screen reader's bus.
    QAccessible::setActive(true);
    QTRY_COMPARE(sent().size(), std::size_t{3});
    QCOMPARE(sent()[0].type, QAccessible::StateChanged);
    QVERIFY(sent()[0].changed.active);
    QCOMPARE(sent()[0].about, frameOf(f));
    QCOMPARE(sent()[1].type, QAccessible::Focus);
    QCOMPARE(sent()[1].about, frameOf(f));
    QCOMPARE(sent()[2].type, QAccessible::Focus);
    QCOMPARE(sent()[2].about, boardOf(f)->child(2 - 1));
    // Not for a window that is not the active one, nor when the screen reader goes.
    sent().clear();
    QAccessible::setActive(false);
    QApplication::setActiveWindow(nullptr);
    QAccessible::setActive(true);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QVERIFY(sent().empty());
}

void ScreenReaderTest::pressActionAnswersAsAClickOnTheCell() {
    ReaderFixture f;
    QAccessibleInterface* board = boardOf(f);
    QAccessibleActionInterface* press12 = board->child(12 - 1)->actionInterface();
    QVERIFY(press12 != nullptr);
    QCOMPARE(press12->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // While the metre plays: a press on a wrong cell is a wrong answer, and stops the metre as
    // a click would, at the message processing after the next note.
    f.nextQuestionIs(12);
    f.clock.at(f.clock.now() + 300, [&] { board->child(5 - 1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); });
    QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.record().nbfausses, 1);
    QCOMPARE(f.record().clic, 5);
    QVERIFY(f.port.noteOnTimes().back() < 2000 + f.port.noteOnTimes().front());
    QVERIFY(f.record().attente);
    // The press is a click to come: nothing happens before the next message processing.
    press12->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(f.record().clic, 5);
    QCoreApplication::processEvents();
    QCOMPARE(f.record().nbjustes, 1);
    QCOMPARE(f.form.Label9->text(), metreName(12));
    // On the highlighted cell, as a click there (the highlight takes it), it does nothing.
    f.record().arret = false;
    press12->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    QCOMPARE(f.record().clic, 12);
    QVERIFY(!f.record().arret);
    // Elsewhere, with no question open, it only stops.
    board->child(30 - 1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    QCOMPARE(f.record().clic, 30);
    QVERIFY(f.record().arret);
    QCOMPARE(f.record().nbfausses, 1);
    QCOMPARE(f.record().nbjustes, 1);
}

void ScreenReaderTest::outcomesAreToldAsNewNotificationsAndNothingChangesForTheEye() {
    ReaderFixture f;
    QAccessibleInterface* frame = frameOf(f);
    f.nextQuestionIs(12);
    f.pressCellAt(f.clock.now() + 300, 1);
    QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
    f.form.Image1->setFocusCell(3);
    QTest::mouseClick(f.form.BitBtn3, Qt::LeftButton);
    f.nextQuestionIs(16);
    f.pressCellAt(f.clock.now() + 300, 16);
    QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
    QCOMPARE(notificationsShown(),
             (QStringList{"faux. Note : 0 sur 20", "abandon : " + metreName(12) + ". Note : 0 sur 20",
                          "juste : " + metreName(16) + ". Note : 6,7 sur 20"}));
    // Each outcome is a notification of its own, in the status bar that the frame ends with,
    // which holds the last one; the earlier ones can still be read.
    const auto shown = sentOfType(QAccessible::ObjectShow);
    std::vector<QAccessibleInterface*> notifications;
    for (const Sent& event : shown)
        if (event.role == QAccessible::Notification) notifications.push_back(event.about);
    QCOMPARE(std::set<QAccessibleInterface*>(notifications.begin(), notifications.end()).size(),
             notifications.size());
    QAccessibleInterface* status_bar = frame->child(frame->childCount() - 1);
    QCOMPARE(status_bar->role(), QAccessible::StatusBar);
    QCOMPARE(status_bar->parent(), frame);
    QCOMPARE(status_bar->childCount(), 1);
    QCOMPARE(status_bar->child(0), notifications.back());
    QCOMPARE(status_bar->indexOfChild(notifications.back()), 0);
    QCOMPARE(notifications.back()->parent(), status_bar);
    QCOMPARE(notifications.front()->child(0)->text(QAccessible::Name), QString("faux. Note : 0 sur 20"));
    QCOMPARE(notifications.front()->child(0)->role(), QAccessible::StaticText);
    QCOMPARE(f.form.lastSpokenOutcome(), "juste : " + metreName(16) + ". Note : 6,7 sur 20");
    // Told, not drawn.
    const QImage before = f.form.grab().toImage();
    f.form.announce("faux");
    QCOMPARE(f.form.grab().toImage(), before);
    QCOMPARE(notificationsShown().back(), QString("faux"));
}

void ScreenReaderTest::windowIsAFrameOfWhatIsShownInReadingOrder() {
    ReaderFixture f;
    QAccessibleInterface* frame = frameOf(f);
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), QString::fromUtf8("Reconnaissance auditive de battues"));
    // Before the first question: no answer under the board, no STOP nor loudspeaker, none of
    // the controls that are never seen, no status bar yet.
    const QStringList scoreboard = {"Questions: 0", "Justes : 0", "Fausses : 0", "Abandons : 0",
                                    QString::fromUtf8("Réflexion moy.: "), "Note  :"};
    const QStringList at_start = QStringList{QString::fromUtf8("Reconnaissance auditive de battues"),
                                             "Tableau des battues", "Nouvelle question"} +
                                 scoreboard + QStringList{"Quitter"};
    QCOMPARE(childrenOf(frame), at_start);
    // Given up: the answer follows the board, the loudspeaker is there, STOP is not; the
    // hidden label holding the playing unit stays out.
    f.nextQuestionIs(12);
    f.clickAt(f.clock.now() + 300, f.form.BitBtn3);
    QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
    QVERIFY(!f.form.Label1->text().isEmpty());
    const QStringList children = childrenOf(frame);
    QCOMPARE(children.mid(0, 5), (QStringList{QString::fromUtf8("Reconnaissance auditive de battues"),
                                              "Tableau des battues", metreName(12), "Nouvelle question",
                                              QString::fromUtf8("Réécouter")}));
    QCOMPARE(children.mid(5, 4), (QStringList{"Questions: 1", "Justes : 0", "Fausses : 0", "Abandons : 1"}));
    QCOMPARE(children.mid(11), (QStringList{"Quitter", ""}));
    QVERIFY(!children.contains(f.form.Label1->text()));
    QCOMPARE(frame->child(children.size() - 1)->role(), QAccessible::StatusBar);
    for (int i = 0; i < frame->childCount(); ++i) {
        QCOMPARE(frame->indexOfChild(frame->child(i)), i);
        QCOMPARE(frame->child(i)->parent(), frame);
    }
    QCOMPARE(frame->indexOfChild(QAccessible::queryAccessibleInterface(f.form.BitBtn3)), -1);
    QCOMPARE(frame->indexOfChild(QAccessible::queryAccessibleInterface(f.form.Label1)), -1);
}

QTEST_MAIN(ScreenReaderTest)
#include "test_screen_reader.moc"
