#pragma once
// The main window for screen readers: the window's title as its name; as its children the four
// picture buttons and the board (objects of their own), the scoreboard and title labels, which
// are drawn on the window and have no window of their own, and an alert that tells each
// outcome (a question asked, right, wrong, given up) as it comes.

#include "exercise/exercise_view.h"
#include "windows/window/accessible_object.h"

namespace battues::win32 {

class TForm1;

class FormAccessible final : public AccessibleObject {
public:
    explicit FormAccessible(TForm1& form) : form_(&form) {}
    // Releases the system's object of the window frame, the parent, before the window goes.
    void release();

    // The children in order: what a caption change is told about.
    enum Child : long {
        question_button = 1,
        stop_button,
        replay_button,
        quit_button,
        board,
        questions_label,
        right_label,
        wrong_label,
        given_up_label,
        average_label,
        grade_label,
        answer_label,
        title_label,
        outcome_alert,
        last_child = outcome_alert,
    };

    // The child that shows a caption, or 0 for the hidden labels.
    static long childShowing(Caption label);

    // Tells screen readers `words` (UTF-16) as an alert: what they speak at once, whatever has
    // the focus. Nothing changes on screen.
    void announce(std::wstring words);

protected:
    ~FormAccessible() override;
    IAccessible* parentObject() override;
    long childCount() override { return last_child; }
    IAccessible* childObject(long child) override;
    std::wstring name(long child) override;
    long role(long child) override;
    long state(long child) override;
    std::optional<RECT> screenRect(long child) override;
    std::wstring keyboardShortcut(long child) override;
    bool hasDefaultAction(long child) override;
    void doDefaultAction(long child) override;
    std::optional<long> focusedChild() override;

private:
    TForm1* form_;
    IAccessible* frame_ = nullptr;
    std::wstring last_outcome_;
};

}  // namespace battues::win32
