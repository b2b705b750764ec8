#pragma once
// The exercise's window in a web page: it keeps what the page shows (buttons, highlight, focus
// frame, beat light), forwards each change to the page, and runs the page's events through the
// exercise as the desktop windows do their messages: processMessages() handles every event
// posted so far, nested inside a handler where the exercise asks for it. During the waits
// between a metre's notes the clock calls takeInputDuringWait(): an arrow moves the frame at
// once, so that a screen reader names the drawing while the metre plays; everything else waits,
// in order, for the processing after the note.

#include <functional>
#include <map>
#include <optional>

#include "exercise/beat_light_sequence.h"
#include "exercise/exercise_setup.h"
#include "exercise/input_during_notes.h"
#include "exercise/window_keys.h"
#include "web/core/page.h"
#include "web/core/page_event.h"

namespace battues::web {

class PageWindow final : public ExerciseView, public KeyTarget, public BeatLightBoard {
public:
    // Attaches itself to `session` as its view; `page` and `events` outlive it.
    PageWindow(Page& page, EventSource& events, ExerciseSession& session);
    ~PageWindow() override;
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    // Shows the window's fixed parts (title, drawings asked) and runs the exercise's start.
    void start();
    // Handles events until the window closes, or until an exercise file the pupil opened is to
    // replace this exercise (this one's line saved first): see nextExercise().
    void run();
    // The exercise that replaces this one when run() returned for it.
    const std::optional<ExerciseSettings>& nextExercise() const { return next_exercise_; }
    bool closed() const { return closed_; }

    // One event, as the window's message handling would run it.
    void dispatch(const PageEvent& event);

    // Takes the events posted so far, during a wait between two notes (the clock's task while
    // it waits): arrows act now, the rest waits for processMessages(). Always true: the page's
    // events may come at any moment of the wait.
    bool takeInputDuringWait();

    // --- ExerciseView ---
    void setCaption(Caption label, const std::string& utf8) override;
    void setButtonVisible(ExerciseButton button, bool visible) override;
    void enableButton(ExerciseButton button) override { setButtonEnabled(button, true); }
    void setButtonEnabled(ExerciseButton button, bool enabled) override;
    void setHighlightVisible(bool visible) override;
    void setHighlightLeft(int left) override;
    void setHighlightTop(int top) override;
    void setHighlightHeight(int height) override;
    void setHighlightWidth(int width) override;
    int boardLeft() const override;
    int boardTop() const override;
    PlaybackWatcher* closedQuestionLights(std::int32_t battue) override;
    void announce(const std::string& utf8) override { page_.announce(utf8); }
    void processMessages() override;
    void showError(const std::string& utf8) override { page_.showError(utf8); }
    void closeWindow() override;

    // --- KeyTarget ---
    bool buttonAvailable(WindowButton button) const override;
    void clickButton(WindowButton button) override;
    void moveFocusFrame(BoardArrow arrow) override;
    void answerWithFocusCell() override;
    void tellKeys() override;
    void tellScoreboard() override;

    // --- BeatLightBoard ---
    bool highlightShown() const override { return highlight_.visible; }
    std::optional<TickPoint> tickOf(int metre, int group, int note) override;
    int tickCount(int metre) override;
    void showLight(std::optional<BeatLight> light) override;
    void later(TimelinePoint due, std::function<void()> step) override;

private:
    struct ButtonState {
        bool visible = true;
        bool enabled = true;
    };
    struct Highlight {
        bool visible = false;
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };

    Exercise& exercise() { return session_.exercise(); }
    // An event taken: a key through the key table, anything else as one action, both acting
    // now or after the note as input_ decides.
    void accept(const PageEvent& event);
    // A press in the window's pixels, as the desktop windows route it.
    void press(int x, int y);
    // A press on the board picture, in its pixels.
    void pressBoard(int x, int y);
    void openExercise(const std::string& text, const std::string& name);
    void showHighlight();
    void runDueSteps();
    std::optional<TimelinePoint> nextStepDue() const;

    Page& page_;
    EventSource& events_;
    ExerciseSession& session_;
    std::map<ExerciseButton, ButtonState> buttons_;
    Highlight highlight_;
    int focus_cell_ = no_focus_cell;  // 1..30
    BeatLightSequence lights_{*this};
    // The steps of the beat lights still due, in the order of their instants.
    std::multimap<TimelinePoint, std::function<void()>> steps_;
    bool closed_ = false;
    std::optional<ExerciseSettings> next_exercise_;
    InputDuringNotes input_{*this};
};

}  // namespace battues::web
