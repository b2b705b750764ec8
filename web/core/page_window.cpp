/*
 * Runs one exercise in a web page, turning the page's events into calls on the exercise and the
 * exercise's wishes into calls on the page. start() shows the first state and begins the exercise;
 * run() then waits and works in turn until the window closes or another exercise is opened. Events
 * pass through input_, which can hold back what arrives between notes, and steps put off with
 * later() run on the same loop. The state of the buttons and the highlight is also kept here, so
 * input can be judged without asking the page.
 */
#include "web/core/page_window.h"

#include <climits>

#include "exercise/board_focus.h"
#include "exercise/board_speech.h"
#include "exercise/exercise_file.h"
#include "exercise/title_strip.h"
#include "exercise/window_layout.h"
#include "rhythm/metre_catalogue.h"
#include "windows/window/board_ticks.h"

namespace battues::web {

namespace {

namespace layout = window_layout;

// The left and top edges belong to the area, the right and bottom ones do not: edges 10 and 15
// take x from 10 to 14. Areas that touch therefore never both claim a pixel.
bool inside(const layout::Area& area, int x, int y) {
    return x >= area.left && x < area.right() && y >= area.top && y < area.bottom();
}

// The title strip over the window's margin, above the sunken frame: the strip takes the press.
constexpr layout::Area title_strip_margin{layout::label11.left, layout::label11.top,
                                          layout::title_strip_right - layout::label11.left,
                                          layout::bevel3.top - layout::label11.top};

const char* labelName(Caption label) {
    switch (label) {
        case Caption::Label1: return "Label1";
        case Caption::Label2: return "Label2";
        case Caption::Label3: return "Label3";
        case Caption::Label4: return "Label4";
        case Caption::Label5: return "Label5";
        case Caption::Label6: return "Label6";
        case Caption::Label7: return "Label7";
        case Caption::Label8: return "Label8";
        case Caption::Label9: return "Label9";
    }
    // Reached only by a value that names no enumerator. With no default in the switch, a compiler
    // can warn about a caption added without its case.
    return "Label9";
}

PageButton pageButton(ExerciseButton button) {
    switch (button) {
        case ExerciseButton::BitBtn1: return PageButton::question;
        case ExerciseButton::BitBtn3: return PageButton::stop;
        case ExerciseButton::BitBtn4: return PageButton::speaker;
    }
    return PageButton::question;
}

}  // namespace

const char* pageButtonName(PageButton button) {
    switch (button) {
        case PageButton::question: return "question";
        case PageButton::stop: return "stop";
        case PageButton::speaker: return "speaker";
    }
    return "question";
}

PageWindow::PageWindow(Page& page, EventSource& events, ExerciseSession& session)
    : page_(page), events_(events), session_(session) {
    // As the desktop windows create them: STOP hidden until a question is asked.
    buttons_[ExerciseButton::BitBtn1] = {};
    buttons_[ExerciseButton::BitBtn3] = {false, true};
    buttons_[ExerciseButton::BitBtn4] = {};
    // Attached last, so that the session finds the buttons' states already filled in.
    session_.attach(*this);
}

// The session must outlive the window, and is told here to let go of it.
PageWindow::~PageWindow() { session_.detach(); }

void PageWindow::start() {
    // The page cuts a long name to its strip itself: here the whole text.
    page_.setTitle(titleStripText(session_.settings(), INT_MAX, [](const std::string&) { return 0; }));
    std::array<bool, board_cells> asked{};
    // The exercise counts cells from 1 and the page from 0: cell 1 goes to asked[0] and cell 30 to
    // asked[29].
    for (int cell = 1; cell <= board_cells; ++cell) asked[cell - 1] = exercise().cellAsked(cell);
    page_.setCellsAsked(asked);
    for (const auto& [button, state] : buttons_) {
        page_.setButtonVisible(pageButton(button), state.visible);
        page_.setButtonEnabled(pageButton(button), state.enabled);
    }
    page_.setFocusFrame(no_frame);
    // Comes after the page has been given its buttons, veils and frame, so that whatever the
    // exercise changes as it starts is not overwritten by the first state.
    exercise().exerciseStart();
    // Once, after the page's name that a screen reader says as it loads; nothing on screen.
    exercise().tellKeys();
}

void PageWindow::run() {
    while (!closed_ && !next_exercise_) {
        // What was taken during the last wait between notes is no longer in the page's queue:
        // it runs now, without waiting for the page to post again.
        if (!input_.anythingWaiting()) events_.wait(nextStepDue());
        processMessages();
    }
}

void PageWindow::processMessages() {
    // What was posted during the last note came first.
    input_.runWaiting();
    // Runs on each pass, since the wait may have ended because a step fell due and not because an
    // event came.
    runDueSteps();
    // Tested again for each event, as the one just accepted may have closed the window.
    while (!closed_) {
        std::optional<PageEvent> event = events_.take();
        if (!event) break;
        accept(*event);
    }
}

bool PageWindow::takeInputDuringWait() {
    // Lives until the method returns, telling input_ that notes are being played. Input held back
    // meanwhile is run later by processMessages().
    const InputDuringNotes::Wait wait(input_);
    while (!closed_) {
        std::optional<PageEvent> event = events_.take();
        if (!event) break;
        accept(*event);
    }
    return true;
}

void PageWindow::accept(const PageEvent& event) {
    if (closed_) return;
    if (event.type == PageEvent::Type::key) {
        input_.key({event.key, event.control, event.shift, event.alt, event.repeat});
        return;
    }
    // The event is captured by copy because the action may run after the caller's own event is
    // gone.
    input_.act([this, event] { dispatch(event); });
}

void PageWindow::dispatch(const PageEvent& event) {
    // Needed besides the test in accept(): an action held back may run after an earlier one has
    // closed the window.
    if (closed_) return;
    switch (event.type) {
        case PageEvent::Type::press: press(event.x, event.y); break;
        case PageEvent::Type::button:
            // Judged when the click is carried out, not when it was posted: the button may have
            // been hidden or disabled in between.
            if (buttonAvailable(event.button)) clickButton(event.button);
            break;
        case PageEvent::Type::key:
            handleKey({event.key, event.control, event.shift, event.alt, event.repeat}, *this);
            break;
        case PageEvent::Type::exercise: openExercise(event.text, event.name); break;
    }
}

void PageWindow::press(int x, int y) {
    // The board is tested before the frame, so that a press lying in both reaches the board
    // instead of being swallowed below.
    if (inside(layout::board, x, y)) {
        pressBoard(x - layout::board.left, y - layout::board.top);
        return;
    }
    // The sunken frame and the title strip lie over the window and take their presses; the
    // margin around them is the window's own.
    if (inside(layout::bevel3, x, y) || inside(title_strip_margin, x, y)) return;
    // These coordinates stay in the window's pixels, while pressBoard() passes on the board's.
    exercise().FormMouseDown(x, y);
}

// Takes board pixels, but the highlight is kept in window pixels, hence the shift. With the board
// at 100 and a highlight at 140, 50 wide, presses with x from 40 to 89 are swallowed if y falls
// within it too.
void PageWindow::pressBoard(int x, int y) {
    // The highlight lies over the board and takes the presses on it.
    const int left = highlight_.left - layout::board.left;
    const int top = highlight_.top - layout::board.top;
    if (highlight_.visible && x >= left && x < left + highlight_.width && y >= top &&
        y < top + highlight_.height)
        return;
    exercise().FormMouseDown(x, y);
}

void PageWindow::openExercise(const std::string& text, const std::string& name) {
    // Read in full before anything is closed, so a file that cannot be used leaves the running
    // exercise as it was.
    ExerciseFileReading reading = parseExerciseFile(text, name);
    if (!reading.ok()) {
        page_.showError(reading.message);
        return;
    }
    // As a close of the window: this exercise's line saved first; a failed save keeps it open.
    if (exercise().windowClosing()) next_exercise_ = std::move(reading.settings);
}

void PageWindow::setCaption(Caption label, const std::string& utf8) {
    page_.setCaption(labelName(label), utf8);
}

void PageWindow::setButtonVisible(ExerciseButton button, bool visible) {
    // Recorded here as well as shown, because buttonAvailable() decides from this copy.
    buttons_[button].visible = visible;
    page_.setButtonVisible(pageButton(button), visible);
}

void PageWindow::setButtonEnabled(ExerciseButton button, bool enabled) {
    buttons_[button].enabled = enabled;
    page_.setButtonEnabled(pageButton(button), enabled);
}

void PageWindow::setHighlightVisible(bool visible) {
    if (!visible) lights_.clear();
    highlight_.visible = visible;
    showHighlight();
}

void PageWindow::setHighlightLeft(int left) {
    highlight_.left = left;
    showHighlight();
}

void PageWindow::setHighlightTop(int top) {
    highlight_.top = top;
    showHighlight();
}

void PageWindow::setHighlightHeight(int height) {
    highlight_.height = height;
    showHighlight();
}

void PageWindow::setHighlightWidth(int width) {
    highlight_.width = width;
    showHighlight();
}

// Sends the whole rectangle after each single change. Setting left and then top makes two calls,
// the first with the new left and the old top.
void PageWindow::showHighlight() {
    page_.setHighlight(highlight_.visible, highlight_.left, highlight_.top, highlight_.width,
                       highlight_.height);
}

int PageWindow::boardLeft() const { return layout::board.left; }
int PageWindow::boardTop() const { return layout::board.top; }

PlaybackWatcher* PageWindow::closedQuestionLights(std::int32_t battue) {
    return lights_.forReplayOf(battue);
}

void PageWindow::closeWindow() {
    // Set before the page is told, and tested by the input methods, so nothing that still waits
    // can act on a finished exercise.
    closed_ = true;
    page_.closeWindow();
}

bool PageWindow::buttonAvailable(WindowButton button) const {
    if (closed_) return false;  // keys that waited behind the quit
    const auto available = [this](ExerciseButton which) {
        // at() throws for a button without an entry, so the constructor has to enter all three.
        const ButtonState& state = buttons_.at(which);
        return state.visible && state.enabled;
    };
    switch (button) {
        case WindowButton::question: return available(ExerciseButton::BitBtn1);
        case WindowButton::stop: return available(ExerciseButton::BitBtn3);
        case WindowButton::speaker: return available(ExerciseButton::BitBtn4);
        case WindowButton::quit: return true;  // never hidden nor disabled
    }
    return false;
}

// Does not look at whether the button is shown or enabled; dispatch() asks buttonAvailable()
// before calling.
void PageWindow::clickButton(WindowButton button) {
    if (closed_) return;
    switch (button) {
        case WindowButton::question: exercise().BitBtn1Click(); break;
        case WindowButton::stop: exercise().BitBtn3Click(); break;
        case WindowButton::speaker: exercise().BitBtn4Click(); break;
        case WindowButton::quit: exercise().BitBtn5Click(); break;
    }
}

void PageWindow::moveFocusFrame(BoardArrow arrow) {
    if (closed_) return;
    const int cell = cellAfterArrow(focus_cell_, arrow, session_.settings());
    if (cell == focus_cell_) {
        // At the board's edge the frame stays: told at once, so that an arrow is never met
        // with silence.
        if (cell != no_focus_cell) page_.announce(board_edge_word);
        return;
    }
    focus_cell_ = cell;
    // The focus cell counts from 1 and the page's from 0, so cell 7 is sent as 6; having no cell
    // is translated to the page's own value for it.
    page_.setFocusFrame(cell == no_focus_cell ? no_frame : cell - 1);
}

void PageWindow::answerWithFocusCell() {
    if (closed_) return;
    // Without a framed cell there is no press point to look up, so the key does nothing.
    if (focus_cell_ < 1 || focus_cell_ > metre_count) return;
    const PicturePoint at = pressPointOfCell(focus_cell_);
    // Goes the way of a mouse press, so a highlight covering the point swallows the keyboard's
    // answer too.
    pressBoard(at.x, at.y);
}

void PageWindow::tellKeys() {
    if (!closed_) exercise().tellKeys();
}

void PageWindow::tellScoreboard() {
    if (!closed_) exercise().tellScoreboard();
}

// Gives the tick's point exactly as the table holds it, which showLight() relies on to find the
// tick again.
std::optional<TickPoint> PageWindow::tickOf(int metre, int group, int note) {
    const win32::CellTicks& ticks = win32::cellTicks(metre);
    for (std::size_t i = 0; i < ticks.count; ++i)
        if (ticks.ticks[i].group == group && ticks.ticks[i].note == note)
            return TickPoint{ticks.ticks[i].x, ticks.ticks[i].y};
    return std::nullopt;
}

int PageWindow::tickCount(int metre) { return static_cast<int>(win32::cellTicks(metre).count); }

void PageWindow::showLight(std::optional<BeatLight> light) {
    const int metre = lights_.metre();
    // Without a valid metre there is no cell to address, so the page is told nothing.
    if (metre < 1 || metre > metre_count) return;
    // Stays so when there is no light, or when its point matches no tick of the metre.
    int tick = light_off;
    if (light) {
        const win32::CellTicks& ticks = win32::cellTicks(metre);
        // Looks the index up by exact equality, which works as long as the light carries an
        // unchanged point from this table. The search does not stop at a match, so of two ticks at
        // one point the later is taken.
        for (std::size_t i = 0; i < ticks.count; ++i)
            if (ticks.ticks[i].x == light->x && ticks.ticks[i].y == light->y) tick = static_cast<int>(i);
    }
    page_.setBeatLight(metre - 1, tick);
}

void PageWindow::later(TimelinePoint due, std::function<void()> step) {
    // The steps are kept in order of their due time, so the first is the next to run.
    steps_.emplace(due, std::move(step));
}

void PageWindow::runDueSteps() {
    // Read once for the whole pass: a step that adds another for a later moment leaves it to a
    // later pass, so the loop does not chase the clock.
    const TimelinePoint now = session_.clock().timelineNow();
    while (!steps_.empty() && steps_.begin()->first <= now) {
        // Moved out and erased before it runs, because the step may itself call later() and change
        // the collection, and must not be found there again.
        std::function<void()> step = std::move(steps_.begin()->second);
        steps_.erase(steps_.begin());
        step();
    }
}

std::optional<TimelinePoint> PageWindow::nextStepDue() const {
    // With no steps there is no deadline, and run() then waits until an event comes.
    if (steps_.empty()) return std::nullopt;
    return steps_.begin()->first;
}

}  // namespace battues::web
