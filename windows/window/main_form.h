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
#include "exercise/exercise_view.h"
#include "windows/window/board_view.h"
#include "windows/window/gdi_handles.h"
#include "windows/window/glyph_button.h"
#include "windows/window/program_pictures.h"
#include "windows/window/session_end.h"
#include "windows/window/surface_label.h"

namespace battues::win32 {

class FormAccessible;

inline constexpr const wchar_t* window_title = L"Reconnaissance auditive de battues";

class TForm1 final : public ExerciseView {
public:
    // Creates the window and its controls (hidden), then runs FormCreate (size, then the
    // exercise start).
    TForm1(HINSTANCE module, TMidi& midi, Clock& clock, const LocaleFormat& locale,
           std::filesystem::path results_file);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND window() const { return window_; }
    // Shows the window centred on the screen, in front, with the keyboard.
    void showCentred();
    Exercise& exercise() { return *exercise_; }
    // Replaces the error box (tests record the text instead of showing a modal box).
    void setErrorPresenter(std::function<void(const std::wstring&)> present);
    // What the window does when the Windows session ends (its hold and its log, for tests).
    SessionEnd& sessionEnd() { return *session_end_; }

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
    static constexpr RECT Bevel3{3, 3, 636, 476};  // sunken frame line 3 px inside the edge

    FormAccessible& accessible() { return *accessible_; }

    // ExerciseView
    void setCaption(Caption label, const std::string& utf8) override;
    void setButtonVisible(ExerciseButton button, bool visible) override;
    void enableButton(ExerciseButton button) override;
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
    // Space asks (or replays), Escape gives up, R replays, the arrows move the board's focus
    // frame and Return answers with its cell, Ctrl+Q quits; no other key does anything.
    void keyPressed(WPARAM key, LPARAM details);
    SurfaceLabel& label(Caption which);
    GlyphButton& button(ExerciseButton which);

    HINSTANCE module_;
    Clock& clock_;
    HWND window_ = nullptr;
    ProgramPictures pictures_;
    FontHandle label_font_;
    BrushHandle window_brush_;
    HWND tooltips_ = nullptr;
    std::unique_ptr<Exercise> exercise_;
    std::function<void(const std::wstring&)> present_error_;
    std::unique_ptr<SessionEnd> session_end_;
    FormAccessible* accessible_;
};

}  // namespace battues::win32
