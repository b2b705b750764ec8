#pragma once
// TForm1: the one window of the program, a fixed 640 x 480 layout of labels, picture buttons
// and the answer board. It forwards its events to the exercise and implements what the
// exercise drives on it.

#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/accessible_events.h"
#include "app/beat_lights.h"
#include "app/spoken_outcome.h"
#include "app/window_accessible.h"
#include "app/window_controls.h"
#include "exercise/exercise.h"
#include "exercise/exercise_setup.h"
#include "exercise/exercise_view.h"
#include "exercise/input_during_notes.h"
#include "exercise/window_keys.h"
#include "exercise/window_layout.h"

namespace battues {

inline constexpr const char* window_title = window_layout::title;

class TForm1 final : public QWidget,
                     public ExerciseView,
                     public ReadableWindow,
                     public QAccessible::ActivationObserver,
                     private KeyTarget {
public:
    // Builds the controls, attaches itself as the exercise's view, then runs FormCreate (size,
    // then the exercise start). The session outlives the window.
    explicit TForm1(ExerciseSession& session);
    ~TForm1() override;

    // Shows the window centred on its screen.
    void showCentred();
    // Closes the window with no save and no box: for a close that cannot wait, which has tried
    // the save itself. Every close after it is let through the same way.
    void closeAtOnce();

    Exercise& exercise() { return session_.exercise(); }
    BeatLights& beatLights() { return *beat_lights_; }
    // Replaces the error box (tests record the text instead of showing a modal box).
    void setErrorPresenter(std::function<void(const QString&)> present);
    // Replaces where the window's own accessibility events go (tests record them).
    void setAccessibleEventSink(AccessibleEventSink sink) { tell_assistive_ = std::move(sink); }

    // One step of a wait between two notes (the clock calls it every millisecond or so): the
    // window's pending input is taken, so that an arrow moves the frame and is told to screen
    // readers at once; every other key, click or close waits for the message processing after
    // the note (exercise/input_during_notes.h). Always true: there is always input to look for.
    bool takeInputDuringWait();
    // How long the window stays after "Résultats enregistrés" is told at the quit, so that a
    // screen reader has asked for the text and begun to speak it before the window goes.
    static constexpr int quit_speech_ms = 1000;

    // The controls under their layout names, for the window tests.
    GlyphButton* BitBtn1;   // question button: ask a new question
    GlyphButton* BitBtn3;   // STOP button: give the question up
    GlyphButton* BitBtn4;   // loudspeaker button: replay the metre
    SurfaceLabel* Label1;   // hidden: the playing unit in ms
    SurfaceLabel* Label2;   // hidden, unused beyond being cleared
    SurfaceLabel* Label3;   // scoreboard: questions
    SurfaceLabel* Label4;   // scoreboard: right answers
    SurfaceLabel* Label5;   // scoreboard: wrong presses
    SurfaceLabel* Label6;   // scoreboard: given up
    SurfaceLabel* Label7;   // scoreboard: average answer time
    SurfaceLabel* Label8;   // scoreboard: grade
    SurfaceLabel* Label9;   // answer label under the board
    GlyphButton* BitBtn5;   // quit button
    BevelFrame* Bevel3;     // sunken frame line 3 px inside the window edge
    SurfaceLabel* Label11;  // title strip along the top edge
    BoardPicture* Image1;   // the answer board
    XorHighlight* Shape1;   // inverse-video highlight over a board cell

    // ExerciseView
    void setCaption(Caption label, const std::string& utf8) override;
    void setButtonVisible(ExerciseButton button, bool visible) override;
    void enableButton(ExerciseButton button) override;
    void setButtonEnabled(ExerciseButton button, bool enabled) override;
    void setHighlightVisible(bool visible) override;
    void setHighlightLeft(int left) override;
    void setHighlightTop(int top) override;
    void setHighlightHeight(int height) override;
    void setHighlightWidth(int width) override;
    PlaybackWatcher* closedQuestionLights(std::int32_t battue) override;
    int boardLeft() const override;
    int boardTop() const override;
    void processMessages() override;
    void showError(const std::string& utf8) override;
    void closeWindow() override;
    void announce(const std::string& utf8) override;
    // The last outcome told to screen readers, empty before the first.
    const QString& lastSpokenOutcome() const { return spoken_outcome_->text(); }

    // ReadableWindow
    QList<QWidget*> readingOrder() const override;
    QAccessibleInterface* spokenOnly() const override;

    // QAccessible::ActivationObserver: a screen reader that comes after the window was shown
    // and took the focus (at start, on a loaded machine, the bridge to it may connect late)
    // is told of the active window and its focus then, as it would have been.
    void accessibilityActiveChanged(bool active) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Each key does what the exercise's key map says (exercise/window_keys.h).
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Back in the window, the focus is on the frame's cell again, once Qt has said the window
    // took the focus.
    void focusInEvent(QFocusEvent* event) override;

private:
    void createControls();
    void FormCreate();
    SurfaceLabel* label(Caption which) const;
    GlyphButton* button(ExerciseButton which) const;
    // KeyTarget
    bool buttonAvailable(WindowButton button) const override;
    void clickButton(WindowButton button) override;
    void moveFocusFrame(BoardArrow arrow) override;
    // Return on the board: a press in the middle of the focus frame's cell, as the mouse would
    // make it (over the highlight, it does nothing).
    void answerWithFocusCell() override;
    void tellKeys() override;
    void tellScoreboard() override;
    GlyphButton* button(WindowButton which) const;
    // Moves the keyboard's focus frame to `cell`, which then has the accessible focus too, so
    // that a screen reader names it at once.
    void moveFocusFrame(int cell);
    // Tells assistive technologies that the frame's cell, if any, has the focus.
    void tellCellFocused();
    // The keys, told once, after the window's name, when a screen reader listens.
    void tellKeysOnce();

    AccessibleEventSink tell_assistive_ = toAssistiveTechnologies;
    ExerciseSession& session_;
    std::unique_ptr<BeatLights> beat_lights_;
    std::unique_ptr<SpokenOutcome> spoken_outcome_;
    std::function<void(const QString&)> presentError_;
    // Set by closeAtOnce: the window's close neither saves nor asks any more.
    bool closing_at_once_ = false;
    // Set once the quit has been saved and told: the window takes no more keys, and its close
    // goes through, a moment later.
    bool quit_told_ = false;
    bool keys_told_ = false;
    InputDuringNotes input_{*this};
    // Runs the input that waited in a wait when no message processing follows (a key pressed
    // while a signal sounded, after which the window is back in its loop).
    QTimer waiting_input_;
};

}  // namespace battues
