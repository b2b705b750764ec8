// The window by keyboard and for screen readers: the key map, the focus frame, the input
// taken while a metre's note sounds, and what the window tells screen readers itself.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <array>
#include <string>

#include "app/board_accessible.h"
#include "app/main_window.h"
#include "exercise/board_speech.h"

namespace battues {

namespace {

// A key as the exercise's key map names it: a letter, or one of the keys it names.
std::string_view keyNameOf(int key) {
    static const std::array<std::string, 26> letters = [] {
        std::array<std::string, 26> each;
        for (std::size_t i = 0; i < each.size(); ++i) each[i] = std::string(1, static_cast<char>('A' + i));
        return each;
    }();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return letters[static_cast<std::size_t>(key - Qt::Key_A)];
    switch (key) {
        case Qt::Key_Space: return key_name::space;
        case Qt::Key_Escape: return key_name::escape;
        case Qt::Key_Return:
        case Qt::Key_Enter: return key_name::enter;
        case Qt::Key_Left: return key_name::left;
        case Qt::Key_Right: return key_name::right;
        case Qt::Key_Up: return key_name::up;
        case Qt::Key_Down: return key_name::down;
        case Qt::Key_F1: return key_name::f1;
        default: return {};
    }
}

}  // namespace

void TForm1::processMessages() {
    // What was pressed during the last note came first.
    input_.runWaiting();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TForm1::takeInputDuringWait() {
    {
        const InputDuringNotes::Wait wait(input_);
        // No timer and no socket: a timer's work or a signal's close is no input and waits
        // for the note's end; the screen reader's bus is served through posted calls.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::X11ExcludeTimers);
    }
    if (input_.anythingWaiting() && !waiting_input_.isActive()) waiting_input_.start();
    return true;
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (quit_told_) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const KeyPress press{keyNameOf(event->key()), modifiers.testFlag(Qt::ControlModifier),
                         modifiers.testFlag(Qt::ShiftModifier),
                         modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::MetaModifier),
                         event->isAutoRepeat()};
    if (input_.key(press))
        event->accept();
    else
        event->ignore();
}

GlyphButton* TForm1::button(WindowButton which) const {
    switch (which) {
        case WindowButton::question: return BitBtn1;
        case WindowButton::stop: return BitBtn3;
        case WindowButton::speaker: return BitBtn4;
        case WindowButton::quit: return BitBtn5;
    }
    return BitBtn1;
}

bool TForm1::buttonAvailable(WindowButton which) const {
    return button(which)->isVisible() && button(which)->isEnabled();
}

void TForm1::clickButton(WindowButton which) { button(which)->click(); }

void TForm1::moveFocusFrame(BoardArrow arrow) {
    const int from = Image1->focusCell();
    const int to = cellAfterArrow(from, arrow, session_.settings());
    // At the board's edge the frame stays: said at once, as the drawing's name would be, so
    // that the arrow is never met with silence.
    if (to == from && from != no_focus_cell) spoken_outcome_->tell(QString::fromUtf8(board_edge_word));
    moveFocusFrame(to);
}

void TForm1::answerWithFocusCell() {
    const int cell = Image1->focusCell();
    if (cell != no_focus_cell) Image1->pressCell(cell);
}

void TForm1::tellKeys() { exercise().tellKeys(); }

void TForm1::tellScoreboard() { exercise().tellScoreboard(); }

void TForm1::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    QTimer::singleShot(0, this, [this] {
        if (!hasFocus()) return;
        tellCellFocused();
        // After the window's name, which the screen reader says as the window takes the focus.
        tellKeysOnce();
    });
}

void TForm1::accessibilityActiveChanged(bool active) {
    if (!active) return;
    // Once the bridge that called this has connected (it does so right after).
    QTimer::singleShot(0, this, [this] {
        if (!isActiveWindow()) return;
        QAccessible::State activated;
        activated.active = true;
        QAccessibleStateChangeEvent window_active(this, activated);
        tell_assistive_(window_active);
        QAccessibleEvent window_focused(this, QAccessible::Focus);
        tell_assistive_(window_focused);
        tellCellFocused();
        tellKeysOnce();
    });
}

void TForm1::tellKeysOnce() {
    if (keys_told_ || !QAccessible::isActive()) return;
    keys_told_ = true;
    exercise().tellKeys();
}

void TForm1::moveFocusFrame(int cell) {
    if (cell == Image1->focusCell()) return;
    Image1->setFocusCell(cell);
    tellCellFocused();
}

void TForm1::tellCellFocused() {
    if (QAccessibleInterface* cell = boardCell(*Image1, Image1->focusCell())) {
        QAccessibleEvent focused(cell, QAccessible::Focus);
        tell_assistive_(focused);
    }
}

}  // namespace battues
