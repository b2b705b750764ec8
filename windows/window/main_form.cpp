#include "windows/window/main_form.h"

#include <commctrl.h>
#include <windowsx.h>

#include <iostream>
#include <string>
#include <string_view>

#include "exercise/board_focus.h"
#include "exercise/board_speech.h"
#include "exercise/title_strip.h"
#include "windows/platform/utf16.h"
#include "windows/window/board_accessible.h"
#include "windows/window/button_accessible.h"
#include "windows/window/form_accessible.h"
#include "windows/window/key_names.h"
#include "windows/window/message_pump.h"
#include "windows/window/screen_reader_queries.h"
#include "windows/window/window_class.h"

namespace battues::win32 {

namespace layout {
constexpr COLORREF colourOf(const window_layout::Rgb& rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }
constexpr RECT rectOf(const window_layout::Area& area) {
    return RECT{area.left, area.top, area.right(), area.bottom()};
}
constexpr COLORREF window_colour = colourOf(window_layout::window_colour);
constexpr COLORREF bevel_shadow = colourOf(window_layout::bevel_shadow);
constexpr COLORREF bevel_light = colourOf(window_layout::bevel_light);
// "MS Sans Serif", bold, 11 pixels high: 8 points at 96 dots per inch.
constexpr int label_font_height = -window_layout::label_font_px;
constexpr const wchar_t* label_font_face = L"MS Sans Serif";

SurfaceLabel labelOf(const window_layout::LabelLook& look) {
    return SurfaceLabel(look.left, look.top, colourOf(look.text),
                        look.has_background ? std::optional<COLORREF>(colourOf(look.background))
                                            : std::nullopt);
}

GlyphButtonLook glyphOf(const window_layout::ButtonLook& look, const Picture& picture,
                        bool disabled_glyph) {
    return GlyphButtonLook{rectOf(look.area), &picture, look.glyph_width, look.glyph_height,
                           disabled_glyph};
}
}  // namespace layout

namespace {

constexpr const wchar_t* class_name = L"BattuesForm";
constexpr LPARAM key_was_down = LPARAM{1} << 30;  // a held key repeating
// Posted by a refused session end: its error is shown once the system has its answer.
constexpr UINT show_session_end_error = WM_APP + 3;
// Posted when the window shows: the keys are told once the window's name has been.
constexpr UINT tell_keys_at_start = WM_APP + 4;
// How long the window stays after the quit's "Résultats enregistrés" when a screen reader runs:
// its focus would move to the next window at once, and that window's name would cut the words.
constexpr int quit_speech_hold_ms = 1500;

void drawBevel(HDC dc, const RECT& frame) {
    const RECT top{frame.left, frame.top, frame.right, frame.top + 1};
    const RECT left{frame.left, frame.top, frame.left + 1, frame.bottom};
    const RECT bottom{frame.left, frame.bottom - 1, frame.right, frame.bottom};
    const RECT right{frame.right - 1, frame.top, frame.right, frame.bottom};
    const BrushHandle shadow(CreateSolidBrush(layout::bevel_shadow));
    const BrushHandle light(CreateSolidBrush(layout::bevel_light));
    FillRect(dc, &top, shadow.get());
    FillRect(dc, &left, shadow.get());
    FillRect(dc, &bottom, light.get());
    FillRect(dc, &right, light.get());
}

}  // namespace

TForm1::TForm1(HINSTANCE module, ExerciseSession& session)
    : Label1(layout::labelOf(window_layout::label1)),
      Label2(layout::labelOf(window_layout::label2)),
      Label3(layout::labelOf(window_layout::label3)),
      Label4(layout::labelOf(window_layout::label4)),
      Label5(layout::labelOf(window_layout::label5)),
      Label6(layout::labelOf(window_layout::label6)),
      Label7(layout::labelOf(window_layout::label7)),
      Label8(layout::labelOf(window_layout::label8)),
      Label9(layout::labelOf(window_layout::label9)),
      Label11(layout::labelOf(window_layout::label11)),
      module_(module),
      session_(session),
      pictures_(loadProgramPictures(module)),
      label_font_(CreateFontW(layout::label_font_height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                              ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, layout::label_font_face)),
      window_brush_(CreateSolidBrush(layout::window_colour)),
      accessible_(new FormAccessible(*this)) {
    registerWindowClass<TForm1>(module, class_name, loadProgramIcon(module, SM_CXICON),
                                loadProgramIcon(module, SM_CXSMICON));
    session_.attach(*this);
    present_error_ = [this](const std::wstring& text) {
        MessageBoxW(window_, text.c_str(), window_title, MB_OK | MB_ICONERROR);
    };
    // No border, no title bar, no system menu. Unowned, it has its button on the taskbar.
    window_ = CreateWindowExW(0, class_name, window_title,
                              WS_POPUP | WS_CLIPCHILDREN, 0, 0, window_layout::width,
                              window_layout::height,
                              nullptr, nullptr, module, this);
    session_end_ = std::make_unique<SessionEnd>(
        exercise(), SessionEnd::systemHold(window_),
        [this](const std::string& error) { showError(error); }, std::cerr);
    createControls();
    FormCreate();
}

TForm1::~TForm1() {
    accessible_->release();
    accessible_->disconnect();
    // The controls' windows go with the window; their objects are released here.
    BitBtn1.reset();
    BitBtn3.reset();
    BitBtn4.reset();
    BitBtn5.reset();
    Image1.reset();
    if (window_ != nullptr) DestroyWindow(window_);
    accessible_->Release();
    session_.detach();
}

void TForm1::createControls() {
    const HFONT font = label_font_.get();
    // Layout captions; the exercise start replaces the placeholders.
    Label1.setCaption(window_, font, L"Label1");
    Label2.setCaption(window_, font, L"Label2");
    Label9.setCaption(window_, font, L"Label9");
    Label11.setCaption(window_, font, toUtf16(titleStripText(
        session_.settings(), window_layout::title_strip_right - window_layout::label11.left,
        [this, font](const std::string& text) { return textWidth(window_, font, toUtf16(text)); })));
    Label1.setVisible(window_, false);
    Label2.setVisible(window_, false);

    const ExerciseSettings& settings = session_.settings();
    Image1 = std::make_unique<BoardView>(
        window_, layout::rectOf(window_layout::board), pictures_.board, session_.clock(),
        [this](int x, int y) { exercise().FormMouseDown(x, y); },
        [&settings](int cell) { return settings.asks(cell); });
    const auto make_button = [this](const window_layout::ButtonLook& look, const Picture& picture,
                                    bool disabled_glyph, std::function<void()> on_click) {
        return std::make_unique<GlyphButton>(window_, layout::glyphOf(look, picture, disabled_glyph),
                                             toUtf16(look.name), toUtf16(look.key_hint),
                                             std::move(on_click));
    };
    BitBtn1 = make_button(window_layout::question_button, pictures_.question, false,
                          [this] { exercise().BitBtn1Click(); });
    BitBtn3 = make_button(window_layout::stop_button, pictures_.stop, false,
                          [this] { exercise().BitBtn3Click(); });
    BitBtn4 = make_button(window_layout::speaker_button, pictures_.speaker, false,
                          [this] { exercise().BitBtn4Click(); });
    BitBtn5 = make_button(window_layout::quit_button, pictures_.quit, true, [this] {
        quit_words_told_ = true;
        exercise().BitBtn5Click();
        quit_words_told_ = false;
    });
    BitBtn3->setVisible(false);
    for (GlyphButton* each : {BitBtn1.get(), BitBtn3.get(), BitBtn4.get(), BitBtn5.get()})
        each->accessible().setParent(accessible_);
    Image1->accessible().setParent(accessible_);
    createTooltips();
}

void TForm1::createTooltips() {
    tooltips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                module_, nullptr);
    for (GlyphButton* each : {BitBtn1.get(), BitBtn3.get(), BitBtn4.get(), BitBtn5.get()}) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(each->window());
        tool.lpszText = const_cast<wchar_t*>(each->words().c_str());
        SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void TForm1::FormCreate() {
    RECT area{};
    GetWindowRect(window_, &area);
    constexpr UINT resize_only = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(window_, nullptr, 0, 0, area.right - area.left, window_layout::height, resize_only);
    SetWindowPos(window_, nullptr, 0, 0, window_layout::width, window_layout::height, resize_only);
    exercise().exerciseStart();
}

void TForm1::showCentred() {
    const int x = (GetSystemMetrics(SM_CXSCREEN) - window_layout::width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - window_layout::height) / 2;
    SetWindowPos(window_, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(window_);
    SetFocus(window_);
    PostMessageW(window_, tell_keys_at_start, 0, 0);
}

void TForm1::setErrorPresenter(std::function<void(const std::wstring&)> present) {
    present_error_ = std::move(present);
}

SurfaceLabel& TForm1::label(Caption which) {
    switch (which) {
        case Caption::Label1: return Label1;
        case Caption::Label2: return Label2;
        case Caption::Label3: return Label3;
        case Caption::Label4: return Label4;
        case Caption::Label5: return Label5;
        case Caption::Label6: return Label6;
        case Caption::Label7: return Label7;
        case Caption::Label8: return Label8;
        case Caption::Label9: return Label9;
    }
    return Label9;
}

GlyphButton& TForm1::button(ExerciseButton which) {
    switch (which) {
        case ExerciseButton::BitBtn1: return *BitBtn1;
        case ExerciseButton::BitBtn3: return *BitBtn3;
        case ExerciseButton::BitBtn4: return *BitBtn4;
    }
    return *BitBtn1;
}

void TForm1::setCaption(Caption which, const std::string& utf8) {
    SurfaceLabel& shown = label(which);
    std::wstring caption = toUtf16(utf8);
    if (caption == shown.caption()) return;
    shown.setCaption(window_, label_font_.get(), std::move(caption));
    if (const long child = FormAccessible::childShowing(which); child != 0)
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_, OBJID_CLIENT, child);
}

void TForm1::setButtonVisible(ExerciseButton which, bool visible) {
    button(which).setVisible(visible);
}

void TForm1::enableButton(ExerciseButton which) { button(which).setEnabled(true); }

void TForm1::setButtonEnabled(ExerciseButton which, bool enabled) {
    button(which).setEnabled(enabled);
}

void TForm1::setHighlightVisible(bool visible) { Image1->setHighlightVisible(visible); }
void TForm1::setHighlightLeft(int left) { Image1->setHighlightLeft(left); }
void TForm1::setHighlightTop(int top) { Image1->setHighlightTop(top); }
void TForm1::setHighlightHeight(int height) { Image1->setHighlightHeight(height); }
void TForm1::setHighlightWidth(int width) { Image1->setHighlightWidth(width); }
PlaybackWatcher* TForm1::closedQuestionLights(std::int32_t battue) {
    return Image1->lights().forReplayOf(battue);
}
void TForm1::announce(const std::string& utf8) { accessible_->announce(toUtf16(utf8)); }
int TForm1::boardLeft() const { return Image1->left(); }
int TForm1::boardTop() const { return Image1->top(); }

void TForm1::processMessages() { processPendingMessages(); }

void TForm1::showError(const std::string& utf8) {
    if (present_error_) present_error_(toUtf16(utf8));
}

void TForm1::closeWindow() {
    // The quit's words are heard before the window goes; meanwhile the screen reader's
    // questions are answered, and nothing but the arrows is taken, as during a note.
    if (quit_words_told_ && screenReaderRuns()) session_.clock().sleep(quit_speech_hold_ms);
    // As the main window's close does: gone from the screen now, and a quit message posted;
    // the loop ends once control is back in it, and the window is destroyed after it.
    ShowWindow(window_, SW_HIDE);
    PostQuitMessage(0);
}

IAccessible* TForm1::accessibleObject() { return accessible_; }

void TForm1::paint(HDC target, const RECT& part) {
    {
        const BufferedPaint buffer(target, part);
        const HDC dc = buffer.dc();
        RECT area{};
        GetClientRect(window_, &area);
        FillRect(dc, &area, window_brush_.get());
        const HFONT font = label_font_.get();
        // The form's stacking order, the one the Qt window creates its controls in: a later
        // control is drawn over an earlier one.
        for (const SurfaceLabel* each : {&Label3, &Label4, &Label1, &Label2, &Label5, &Label6,
                                         &Label7, &Label8, &Label9})
            each->paint(dc, font);
        drawBevel(dc, Bevel3);
        Label11.paint(dc, font);
    }
}

void TForm1::surfacePressed(int x, int y) {
    const POINT at{x, y};
    // The topmost control under the press takes it, labels and frame included.
    for (const SurfaceLabel* each : {&Label11, &Label9, &Label8, &Label7, &Label6, &Label5,
                                     &Label2, &Label1, &Label4, &Label3}) {
        const RECT over = each->area();
        if (each->isVisible() && PtInRect(&over, at)) return;
    }
    if (PtInRect(&Bevel3, at)) return;
    exercise().FormMouseDown(x, y);
}

void TForm1::keyPressed(WPARAM key, LPARAM details) {
    const KeyPress press = keyPressOf(key, (details & key_was_down) != 0);
    handleKey(press, *this);
}

GlyphButton& TForm1::button(WindowButton which) const {
    switch (which) {
        case WindowButton::question: return *BitBtn1;
        case WindowButton::stop: return *BitBtn3;
        case WindowButton::speaker: return *BitBtn4;
        case WindowButton::quit: return *BitBtn5;
    }
    return *BitBtn1;
}

bool TForm1::buttonAvailable(WindowButton which) const {
    return button(which).isVisible() && button(which).isEnabled();
}

void TForm1::clickButton(WindowButton which) { button(which).click(); }

void TForm1::moveFocusFrame(BoardArrow arrow) {
    const int from = Image1->focusCell();
    const int to = cellAfterArrow(from, arrow, session_.settings());
    // At the board's edge the frame stays, and the pupil is told why nothing moved; at once,
    // as the drawing's name is on a move, since it answers the pupil's own key.
    if (to == from && from != no_focus_cell) {
        announce(board_edge_word);
        return;
    }
    Image1->setFocusCell(to);
}

void TForm1::answerWithFocusCell() { Image1->pressCell(Image1->focusCell()); }

void TForm1::tellKeys() { exercise().tellKeys(); }

void TForm1::tellScoreboard() { exercise().tellScoreboard(); }

LRESULT TForm1::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        // Any button counts alike; the second press of a double click is one more press.
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: surfacePressed(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); return 0;
        case WM_KEYDOWN: keyPressed(wparam, lparam); return 0;
        case WM_CLOSE:
            // Alt+F4, taskkill, a close from another program: saved as by the quit button; a
            // failed save keeps the window open with its error. Its words are heard as the quit
            // button's are.
            quit_words_told_ = true;
            if (exercise().windowClosing()) closeWindow();
            quit_words_told_ = false;
            return 0;
        case WM_QUERYENDSESSION:
            if (session_end_->queryEnd()) return TRUE;
            PostMessageW(window, show_session_end_error, 0, 0);
            return FALSE;
        case WM_ENDSESSION:
            if (!session_end_->ended(wparam != FALSE)) return 0;
            if (wparam != FALSE && session_end_exit_) session_end_exit_();
            closeWindow();
            return 0;
        case show_session_end_error: session_end_->showPendingError(); return 0;
        case tell_keys_at_start: exercise().tellKeys(); return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace battues::win32
