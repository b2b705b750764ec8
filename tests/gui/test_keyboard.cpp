// The window by keyboard: Space asks or replays, Escape gives up, the arrows and Return answer
// on the board, Ctrl+Q quits with the save; nothing else quits, and the focus never lands on a
// button. Keys are posted where the system delivers them (the focus widget) and handled at the
// next message processing, as real key presses made while a metre plays.
#include <QAccessible>
#include <QtTest>

#include "tests/gui/window_fixture.h"

using battues::testing::WindowFixture;

namespace {

struct KeyboardFixture : WindowFixture {
    using WindowFixture::WindowFixture;

    // Where the system delivers a key: the focus widget of the active window.
    QWidget* keyTarget() {
        if (QWidget* focus = QApplication::focusWidget()) return focus;
        return &form;
    }
    void postKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* to = keyTarget();
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, modifiers));
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
    }
    // Presses the key now and handles it.
    void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        postKey(key, modifiers);
        QCoreApplication::processEvents();
    }
    void keyAt(std::int64_t at_ms, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        clock.at(at_ms, [this, key, modifiers] { postKey(key, modifiers); });
    }
};

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void hiddenQuestionButtonHandsNoFocusToQuitAndKeysWork();
    void spaceWhileAQuestionPlaysReplaysIt();
    void rReplaysWheneverTheLoudspeakerIsShown();
    void arrowsAndReturnAnswerAsAPressOnTheCell();
    void duringANoteArrowsMoveAtOnceAndOtherKeysWaitForItsEnd();
    void focusFrameLiesOutsideEveryDrawing();
    void onlyControlQQuitsAndItSaves();
    void buttonsAndCellsHaveFrenchNames();
};

void KeyboardTest::init() { QApplication::setActiveWindow(nullptr); }

void KeyboardTest::hiddenQuestionButtonHandsNoFocusToQuitAndKeysWork() {
    KeyboardFixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&f.form));
    f.nextQuestionIs(12);
    // The question button pressed with the mouse hides at once: the focus must not pass to
    // the quit button, where a Space made while the metre plays would quit. Space replays the
    // question instead, and Escape gives it up.
    QWidget* focus_while_playing = nullptr;
    f.clock.at(f.clock.now() + 300, [&] { focus_while_playing = QApplication::focusWidget(); });
    f.keyAt(f.clock.now() + 400, Qt::Key_Space);
    f.keyAt(f.clock.now() + 900, Qt::Key_Escape);
    QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.record().nbquestions, 1);
    QCOMPARE(f.record().battue, 12);
    QVERIFY(focus_while_playing != f.form.BitBtn5 && focus_while_playing != f.form.BitBtn3);
    QCOMPARE(f.record().nbabandons, 1);
    QVERIFY(!f.record().attente);
    QCOMPARE(f.form.Label9->text(), QString("4 temps 2+2+2+3"));
    QVERIFY(f.form.isVisible());
    QVERIFY(f.form.BitBtn1->isVisible());
    // Escape with STOP hidden does nothing; Space asks the next question.
    f.pressKey(Qt::Key_Escape);
    QCOMPARE(f.record().nbabandons, 1);
    f.keyAt(f.clock.now() + 200, Qt::Key_Escape);
    f.pressKey(Qt::Key_Space);
    QCOMPARE(f.record().nbquestions, 2);
    QCOMPARE(f.record().nbabandons, 2);
    QVERIFY(f.form.isVisible());
}

void KeyboardTest::spaceWhileAQuestionPlaysReplaysIt() {
    KeyboardFixture f;
    f.nextQuestionIs(1);  // one note per cycle, all 84
    // Space 100 ms into the question: the loudspeaker replays it from its first note, nested;
    // the interrupted playback then goes on: 8 + 8 notes of 84 in all.
    f.keyAt(f.clock.now() + 100, Qt::Key_Space);
    f.pressKey(Qt::Key_Space);
    QCOMPARE(f.record().nbquestions, 1);
    QVERIFY(f.record().attente);
    const auto notes = f.port.noteOns();
    QCOMPARE(static_cast<int>(notes.size()), 16);
    QCOMPARE(std::count(notes.begin(), notes.end(), 84), 16L);
}

void KeyboardTest::rReplaysWheneverTheLoudspeakerIsShown() {
    KeyboardFixture f;
    // Before the first question the loudspeaker is hidden: R plays nothing.
    f.pressKey(Qt::Key_R);
    QVERIFY(f.port.noteOns().empty());
    QCOMPARE(f.record().nbquestions, 0);
    // During the question, as Space: a nested replay from the first note, no lights.
    f.nextQuestionIs(1);
    bool lit_while_open = false;
    f.clock.at(f.clock.now() + 100, [&] { f.postKey(Qt::Key_R); });
    f.clock.at(f.clock.now() + 2000, [&] { lit_while_open = f.form.beatLights().layer().mark().has_value(); });
    f.pressKey(Qt::Key_Space);
    QCOMPARE(f.port.noteOns().size(), std::size_t{16});
    QVERIFY(!lit_while_open);
    // Closed (given up), where Space would ask the next question: R replays it, with lights.
    f.pressKey(Qt::Key_Escape);
    QVERIFY(!f.record().attente);
    f.port.clear();
    bool lit_while_closed = false;
    f.clock.at(f.clock.now() + 100, [&] { lit_while_closed = f.form.beatLights().layer().mark().has_value(); });
    f.pressKey(Qt::Key_R);
    QCOMPARE(f.record().nbquestions, 1);
    QCOMPARE(f.port.noteOns().size(), std::size_t{8});
    QVERIFY(lit_while_closed);
    // With a modifier it is not the loudspeaker's key.
    f.port.clear();
    f.pressKey(Qt::Key_R, Qt::ShiftModifier);
    f.pressKey(Qt::Key_R, Qt::ControlModifier);
    QVERIFY(f.port.noteOns().empty());
}

void KeyboardTest::arrowsAndReturnAnswerAsAPressOnTheCell() {
    KeyboardFixture f;
    QCOMPARE(f.form.Image1->focusCell(), 0);
    // Return before any arrow press answers nothing.
    f.pressKey(Qt::Key_Return);
    QCOMPARE(f.record().clic, 0);
    f.nextQuestionIs(8);
    // During the metre: the first arrow puts the frame on cell 1, where it stays at the
    // board's edge; Return there is a wrong answer, which stops the metre as a press would.
    std::int64_t at = f.clock.now() + 200;
    for (int key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Left, Qt::Key_Return}) f.keyAt(at += 300, key);
    f.pressKey(Qt::Key_Space);
    QCOMPARE(f.record().nbfausses, 1);
    QCOMPARE(f.form.Image1->focusCell(), 1);
    QVERIFY(f.record().attente);
    // Down and Right reach cell 8; Return answers right.
    f.pressKey(Qt::Key_Down);
    f.pressKey(Qt::Key_Right);
    f.pressKey(Qt::Key_Return);
    QCOMPARE(f.record().nbfausses, 1);
    QCOMPARE(f.record().nbjustes, 1);
    QCOMPARE(f.record().clic, 8);
    QCOMPARE(f.form.Image1->focusCell(), 8);
    QCOMPARE(f.form.Label9->text(), QString("3 temps 3+3+2"));
    QCOMPARE(f.form.Shape1->geometry(), QRect(10 + 103, 17 + 81, 100, 80));
    // Over the highlight, Return does what a press there does: nothing.
    f.record().clic = -1;
    f.record().arret = false;
    f.pressKey(Qt::Key_Return);
    QCOMPARE(f.record().clic, -1);
    QVERIFY(!f.record().arret);
    // Elsewhere with no question open, it only stops (as any press on the board).
    f.pressKey(Qt::Key_Right);
    f.pressKey(Qt::Key_Return);
    QCOMPARE(f.record().clic, 9);
    QVERIFY(f.record().arret);
    QCOMPARE(f.record().nbfausses, 1);
    // Down to the last row, right to the last column: cell 30, and no further.
    for (int i = 0; i < 8; ++i) f.pressKey(Qt::Key_Down);
    for (int i = 0; i < 8; ++i) f.pressKey(Qt::Key_Right);
    QCOMPARE(f.form.Image1->focusCell(), 30);
    // The edge is told, and only there.
    f.form.announce("");
    f.pressKey(Qt::Key_Right);
    QCOMPARE(f.form.lastSpokenOutcome(), QString("bord"));
    f.form.announce("");
    f.pressKey(Qt::Key_Left);
    QCOMPARE(f.form.lastSpokenOutcome(), QString(""));
    QCOMPARE(f.form.Image1->focusCell(), 29);
}

void KeyboardTest::duringANoteArrowsMoveAtOnceAndOtherKeysWaitForItsEnd() {
    KeyboardFixture f;
    f.nextQuestionIs(8);
    struct Seen {
        int focus = -1;
        std::size_t messages_before = 0;
        std::size_t messages_after = 0;
        int wrong = -1;
    };
    Seen first, second;
    // Each step stands for one step of a wait between two notes, as the clock runs it.
    auto waitStep = [&f](Seen& seen, std::initializer_list<int> keys) {
        for (int key : keys) f.postKey(key);
        seen.messages_before = f.port.messages.size();
        f.form.takeInputDuringWait();
        seen.messages_after = f.port.messages.size();
        seen.focus = f.form.Image1->focusCell();
        seen.wrong = f.record().nbfausses;
    };
    const std::int64_t start = f.clock.now();
    f.clock.at(start + 250, [&] { waitStep(first, {Qt::Key_Right}); });
    // Return on cell 1, then Right: Right waits behind it, so it moves after the answer.
    f.clock.at(start + 260, [&] { waitStep(second, {Qt::Key_Return, Qt::Key_Right}); });
    f.pressKey(Qt::Key_Space);
    // The first arrow moved the frame inside the wait, with no note sent meanwhile.
    QCOMPARE(first.focus, 1);
    QCOMPARE(first.messages_after, first.messages_before);
    // Return waited for the note's end: nothing answered and the frame stayed in that wait.
    QCOMPARE(second.focus, 1);
    QCOMPARE(second.wrong, 0);
    // Then, in order: the wrong answer on cell 1 (which stops the metre), then the arrow.
    QCOMPARE(f.record().nbfausses, 1);
    QCOMPARE(f.record().clic, 1);
    QCOMPARE(f.form.Image1->focusCell(), 2);
    QVERIFY(f.record().attente);
    // N tells the scoreboard, F1 the keys; nothing shows on screen.
    const QImage before = f.form.grab().toImage();
    f.pressKey(Qt::Key_N);
    QVERIFY2(f.form.lastSpokenOutcome().startsWith("1 question, 0 juste, 1 fausse, 0 abandon. Note : 0 sur 20."),
             qPrintable(f.form.lastSpokenOutcome()));
    f.pressKey(Qt::Key_F1);
    QCOMPARE(f.form.lastSpokenOutcome(), QString::fromStdString(battues::keysSpeech()));
    QCOMPARE(f.form.grab().toImage(), before);
}

void KeyboardTest::focusFrameLiesOutsideEveryDrawing() {
    const QImage board = QImage(":/board.png").convertToFormat(QImage::Format_RGB32);
    for (int cell : {1, 14, 30}) {
        KeyboardFixture f;
        f.pressKey(Qt::Key_Right);  // cell 1
        for (int row = 0; row < (cell - 1) / 6; ++row) f.pressKey(Qt::Key_Down);
        for (int column = 0; column < (cell - 1) % 6; ++column) f.pressKey(Qt::Key_Right);
        QCOMPARE(f.form.Image1->focusCell(), cell);
        const QImage shot = f.form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin = f.form.Image1->pos();
        // The card with its outline and shadow: every pixel exactly as on the board picture.
        const int left = 6 + 102 * ((cell - 1) % 6), top = 8 + 80 * ((cell - 1) / 6);
        const QRect card(QPoint(left, top - 3), QPoint(left + 94 + 3, top + 73));
        int framed = 0;
        for (int y = card.top() - 6; y <= card.bottom() + 3; ++y) {
            for (int x = card.left() - 4; x <= card.right() + 3; ++x) {
                if (x < 0 || y < 0 || x >= 617 || y >= 405) continue;
                const QRgb shown = shot.pixel(origin + QPoint(x, y)) & 0xFFFFFF;
                const QRgb drawn = board.pixel(x, y) & 0xFFFFFF;
                if (card.contains(x, y)) {
                    if (shown != drawn) QFAIL(qPrintable(QString("cell %1: card pixel %2,%3 covered").arg(cell).arg(x).arg(y)));
                } else if (shown == (qRgb(0, 102, 255) & 0xFFFFFF)) {
                    ++framed;
                }
            }
        }
        // A band 2 pixels wide all round, 103 x 81 pixels outside: in the gaps, all of it seen.
        QCOMPARE(framed, 103 * 81 - 99 * 77);
    }
}

void KeyboardTest::onlyControlQQuitsAndItSaves() {
    QTemporaryDir home;
    const std::filesystem::path file = std::filesystem::path(home.path().toStdString()) / "r.txt";
    KeyboardFixture f(file);
    f.keyAt(f.clock.now() + 100, Qt::Key_Escape);
    f.pressKey(Qt::Key_Space);
    QCOMPARE(f.record().nbabandons, 1);
    // Keys that quit elsewhere, or that a hidden button might once have taken: none quits.
    const std::pair<int, Qt::KeyboardModifiers> harmless[] = {
        {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier},
        {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Q, Qt::NoModifier},
        {Qt::Key_Tab, Qt::NoModifier},    {Qt::Key_W, Qt::ControlModifier},
        {Qt::Key_Q, Qt::AltModifier},     {Qt::Key_Space, Qt::ControlModifier}};
    for (const auto& [key, modifiers] : harmless) f.pressKey(key, modifiers);
    QVERIFY(f.form.isVisible());
    QVERIFY(!std::filesystem::exists(file));
    QCOMPARE(f.record().nbquestions, 1);
    f.pressKey(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!f.form.isVisible());
    QVERIFY(std::filesystem::exists(file));
    QVERIFY(f.errors.isEmpty());
}

void KeyboardTest::buttonsAndCellsHaveFrenchNames() {
    KeyboardFixture f;
    // The tooltip names the key that does the same.
    const std::tuple<QWidget*, const char*, const char*> buttons[] = {
        {f.form.BitBtn1, "Nouvelle question", "Nouvelle question (Espace)"},
        {f.form.BitBtn3, "Abandonner", "Abandonner (Échap)"},
        {f.form.BitBtn4, "Réécouter", "Réécouter (R)"},
        {f.form.BitBtn5, "Quitter", "Quitter (Ctrl+Q)"}};
    for (const auto& [button, name, tooltip] : buttons) {
        QCOMPARE(button->toolTip(), QString::fromUtf8(tooltip));
        QCOMPARE(button->accessibleName(), QString::fromUtf8(name));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
    QAccessibleInterface* board = QAccessible::queryAccessibleInterface(f.form.Image1);
    QVERIFY(board != nullptr);
    QCOMPARE(board->childCount(), 30);
    QCOMPARE(board->role(), QAccessible::Table);
    QCOMPARE(board->tableInterface()->rowCount(), 5);
    QCOMPARE(board->tableInterface()->columnCount(), 6);
    QCOMPARE(board->text(QAccessible::Description), QString("grille de 5 lignes et 6 colonnes"));
    const std::pair<int, const char*> cells[] = {
        {1, "1 temps"}, {2, "2 temps réguliers"}, {16, "5 temps 2+3"}, {30, "12 temps 3+3+3+3"}};
    for (const auto& [metre, name] : cells) {
        QAccessibleInterface* cell = board->child(metre - 1);
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->text(QAccessible::Name), QString::fromUtf8(name));
        QCOMPARE(cell->role(), QAccessible::Cell);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        QVERIFY(place != nullptr);
        QCOMPARE(place->rowIndex(), (metre - 1) / 6);
        QCOMPARE(place->columnIndex(), (metre - 1) % 6);
        QCOMPARE(place->table(), board);
        QCOMPARE(board->tableInterface()->cellAt((metre - 1) / 6, (metre - 1) % 6), cell);
        QCOMPARE(board->indexOfChild(cell), metre - 1);
        QCOMPARE(cell->parent(), board);
    }
    // The cell under a point of the board is the one a press there would answer with.
    const QPoint inside_16 = f.form.Image1->mapToGlobal(WindowFixture::cellCentre(16));
    QCOMPARE(board->childAt(inside_16.x(), inside_16.y()), board->child(15));
    QCOMPARE(board->child(15)->rect().topLeft(), f.form.Image1->mapToGlobal(QPoint(3 * 103, 2 * 81)));
}

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
