#pragma once
// TForm1 on Windows: the one window of the program, a fixed 640 x 480 borderless layout of
// labels drawn on its surface, picture buttons and the answer board. It forwards its events
// to the exercise and implements what the exercise drives on it.

#include <windows.h>
#include <oleacc.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "exercise/exercise.h"
#include "exercise/exercise_setup.h"
#include "exercise/exercise_view.h"
#include "exercise/window_keys.h"
#include "exercise/window_layout.h"
#include "windows/window/board_view.h"
#include "windows/window/gdi_handles.h"
#include "windows/window/glyph_button.h"
#include "windows/window/program_pictures.h"
#include "windows/window/session_end.h"
#include "windows/window/surface_label.h"

namespace battues::win32 {

class FormAccessible;

// window_layout::title in UTF-16, for Windows' own calls (the title is plain ASCII).
inline constexpr const wchar_t* window_title = L"Reconnaissance auditive de battues";

class TForm1 final : public ExerciseView, private KeyTarget {
public:
    // Creates the window and its controls (hidden), attaches itself as the exercise's view,
    // then runs FormCreate (size, then the exercise start). The session outlives the window.
    TForm1(HINSTANCE module, ExerciseSession& session);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND window() const { return window_; }
    // Shows the window centred on the screen, in front, with the keyboard; the keys are told
    // to screen readers once, from the message loop, after the window's name.
    void showCentred();
    Exercise& exercise() { return session_.exercise(); }
    // Replaces the error box (tests record the text instead of showing a modal box).
    void setErrorPresenter(std::function<void(const std::wstring&)> present);
    // What the window does when the Windows session ends (its hold and its log, for tests).
    SessionEnd& sessionEnd() { return *session_end_; }
    // What ends the process when the Windows session ends, once the line is saved. Windows
    // may end the process at any moment after WM_ENDSESSION returns, whatever still runs then
    // (the sound's thread among it), so the program stops its sound and exits in its own order
    // before answering. Without one, the window closes as for any other close.
    void setSessionEndExit(std::function<void()> exit_now) { session_end_exit_ = std::move(exit_now); }

    // The controls under their layout names, for the window tests.
    std::unique_ptr<GlyphButton> BitBtn1;  // question button: ask a new question
    std::unique_ptr<GlyphButton> BitBtn3;  // STOP button: give the question up
    std::unique_ptr<GlyphButton> BitBtn4;  // loudspeaker button: replay the metre
    std::unique_ptr<GlyphButton> BitBtn5;  // quit button
    SurfaceLabel Label1;   // hidden: the playing unit in ms
    SurfaceLabel Label2;   // hidden, unused beyond being cleared
    SurfaceLabel Label3;   // scoreboard: questions
    SurfaceLabel Label4;   // scoreboard: right answers
    SurfaceLabel Label5;   // scoreboard: wrong presses
    SurfaceLabel Label6;   // scoreboard: given up
    SurfaceLabel Label7;   // scoreboard: average answer time
    SurfaceLabel Label8;   // scoreboard: grade
    SurfaceLabel Label9;   // answer label under the board
    SurfaceLabel Label11;  // title strip along the top edge
    std::unique_ptr<BoardView> Image1;  // the answer board, with Shape1, the highlight
    static constexpr RECT Bevel3{window_layout::bevel3.left, window_layout::bevel3.top,
                                 window_layout::bevel3.right(), window_layout::bevel3.bottom()};  // sunken frame line 3 px inside the edge

    FormAccessible& accessible() { return *accessible_; }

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
    void announce(const std::string& utf8) override;
    int boardLeft() const override;
    int boardTop() const override;
    void processMessages() override;
    void showError(const std::string& utf8) override;
    void closeWindow() override;

    // For its window procedure (window_class.h).
    void attach(HWND window) { window_ = window; }
    void paint(HDC dc, const RECT& area);
    IAccessible* accessibleObject();
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    void createControls();
    void createTooltips();
    void FormCreate();
    // A press on the window's own surface, in window coordinates: it reaches the exercise only
    // where no control lies (the margin outside the frame, less the title strip).
    void surfacePressed(int x, int y);
    // Each key does what the exercise's key map says (exercise/window_keys.h).
    void keyPressed(WPARAM key, LPARAM details);
    // KeyTarget
    bool buttonAvailable(WindowButton button) const override;
    void clickButton(WindowButton button) override;
    void moveFocusFrame(BoardArrow arrow) override;
    void answerWithFocusCell() override;
    void tellKeys() override;
    void tellScoreboard() override;
    GlyphButton& button(WindowButton which) const;
    SurfaceLabel& label(Caption which);
    GlyphButton& button(ExerciseButton which);

    HINSTANCE module_;
    ExerciseSession& session_;
    HWND window_ = nullptr;
    ProgramPictures pictures_;
    FontHandle label_font_;
    BrushHandle window_brush_;
    HWND tooltips_ = nullptr;
    std::function<void(const std::wstring&)> present_error_;
    std::function<void()> session_end_exit_;
    // A quit that tells what became of the results is being handled: the quit button, Ctrl+Q,
    // a close from the system (not the session's end, which cannot wait).
    bool quit_words_told_ = false;
    std::unique_ptr<SessionEnd> session_end_;
    FormAccessible* accessible_;
};

}  // namespace battues::win32
