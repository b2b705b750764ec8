#pragma once
// What the exercise drives on the window: captions, buttons, the highlight, the message pump
// and the error box. Every front end implements it (the Qt window and the Win32 window, and the
// web page to come); core tests and the benchmarks use one of their own.

#include <cstdint>
#include <string>

#include "rhythm/playback_watcher.h"

namespace battues {

enum class Caption { Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9 };
enum class ExerciseButton { BitBtn1, BitBtn3, BitBtn4 };  // question, STOP, loudspeaker

class ExerciseView {
public:
    virtual ~ExerciseView() = default;

    virtual void setCaption(Caption label, const std::string& utf8) = 0;
    virtual void setButtonVisible(ExerciseButton button, bool visible) = 0;
    virtual void enableButton(ExerciseButton button) = 0;
    // Enables or disables a button, shown or hidden alike: the question button is disabled once
    // a teacher's exercise has asked its last question. A window that has not made it its own
    // yet only enables (a press on the question button then does nothing at the end).
    virtual void setButtonEnabled(ExerciseButton button, bool enabled) {
        if (enabled) enableButton(button);
    }

    virtual void setHighlightVisible(bool visible) = 0;
    virtual void setHighlightLeft(int left) = 0;
    virtual void setHighlightTop(int top) = 0;
    virtual void setHighlightHeight(int height) = 0;
    virtual void setHighlightWidth(int width) = 0;
    // Position of the board picture Image1 in the window.
    virtual int boardLeft() const = 0;
    virtual int boardTop() const = 0;

    // What shows the beats of a replay of the closed question over metre `battue` on its
    // highlighted cell, or nothing when the highlight is not shown there.
    virtual PlaybackWatcher* closedQuestionLights([[maybe_unused]] std::int32_t battue) {
        return nullptr;
    }

    // Tells a screen reader, briefly, an outcome that the eye reads on the window (a question
    // asked, right, wrong, given up); nothing changes on screen.
    virtual void announce([[maybe_unused]] const std::string& utf8) {}

    // Handles every pending window message, then returns (handlers may run nested inside).
    virtual void processMessages() = 0;
    // An error box with an error icon and one OK button; returns when it is dismissed.
    virtual void showError(const std::string& utf8) = 0;
    // Asks the main window to close; the program ends once control is back in its loop.
    virtual void closeWindow() = 0;
};

}  // namespace battues
