#include "windows/window/main_form.h"

#include <commctrl.h>
#include <windowsx.h>

#include <iostream>

#include "exercise/board_focus.h"
#include "windows/platform/utf16.h"
#include "windows/window/board_accessible.h"
#include "windows/window/button_accessible.h"
#include "windows/window/form_accessible.h"
#include "windows/window/message_pump.h"
#include "windows/window/window_class.h"

namespace battues::win32 {

namespace layout {
constexpr int width = 640;
constexpr int height = 480;
constexpr COLORREF window_colour = RGB(193, 210, 255);
constexpr COLORREF scoreboard_red = RGB(255, 0, 0);
constexpr COLORREF hidden_blue = RGB(0, 0, 255);
constexpr COLORREF hidden_background = RGB(210, 255, 234);
constexpr COLORREF title_background = RGB(12, 1, 222);
constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF bevel_shadow = RGB(128, 128, 128);
// "MS Sans Serif", bold, 11 pixels high: 8 points at 96 dots per inch.
constexpr int label_font_height = -11;
constexpr const wchar_t* label_font_face = L"MS Sans Serif";
constexpr RECT board{10, 17, 627, 422};
constexpr RECT question_button{111, 436, 149, 472};
constexpr RECT stop_button{64, 436, 102, 472};
constexpr RECT speaker_button{16, 436, 54, 472};
constexpr RECT quit_button{608, 448, 633, 473};
constexpr int glyph_side = 32;
constexpr int stop_glyph_width = 34;
constexpr int quit_glyph_side = 18;
}  // namespace layout

namespace {

constexpr const wchar_t* class_name = L"BattuesForm";
constexpr LPARAM key_was_down = LPARAM{1} << 30;  // a held key repeating
// Posted by a refused session end: its error is shown once the system has its answer.
constexpr UINT show_session_end_error = WM_APP + 3;

bool held(int virtual_key) { return GetKeyState(virtual_key) < 0; }

std::optional<BoardArrow> arrowOf(WPARAM key) {
    switch (key) {
        case VK_LEFT: return BoardArrow::left;
        case VK_RIGHT: return BoardArrow::right;
        case VK_UP: return BoardArrow::up;
        case VK_DOWN: return BoardArrow::down;
        default: return std::nullopt;
    }
}

// The screen-reader child that shows a caption, or 0 for the hidden labels.
long accessibleChildOf(Caption label) {
    switch (label) {
        case Caption::Label3: return FormAccessible::questions_label;
        case Caption::Label4: return FormAccessible::right_label;
        case Caption::Label5: return FormAccessible::wrong_label;
        case Caption::Label6: return FormAccessible::given_up_label;
        case Caption::Label7: return FormAccessible::average_label;
        case Caption::Label8: return FormAccessible::grade_label;
        case Caption::Label9: return FormAccessible::answer_label;
        case Caption::Label1:
        case Caption::Label2: return 0;
    }
    return 0;
}

void drawBevel(HDC dc, const RECT& frame) {
    const RECT top{frame.left, frame.top, frame.right, frame.top + 1};
    const RECT left{frame.left, frame.top, frame.left + 1, frame.bottom};
    const RECT bottom{frame.left, frame.bottom - 1, frame.right, frame.bottom};
    const RECT right{frame.right - 1, frame.top, frame.right, frame.bottom};
    const BrushHandle shadow(CreateSolidBrush(layout::bevel_shadow));
    const BrushHandle light(CreateSolidBrush(layout::white));
    FillRect(dc, &top, shadow.get());
    FillRect(dc, &left, shadow.get());
    FillRect(dc, &bottom, light.get());
    FillRect(dc, &right, light.get());
}

}  // namespace

TForm1::TForm1(HINSTANCE module, TMidi& midi, Clock& clock, const LocaleFormat& locale,
               std::filesystem::path results_file)
    : Label1(484, 456, layout::hidden_blue, layout::hidden_background),
      Label2(568, 384, layout::hidden_blue, layout::hidden_background),
      Label3(228, 424, layout::scoreboard_red, std::nullopt),
      Label4(228, 440, layout::scoreboard_red, std::nullopt),
      Label5(228, 456, layout::scoreboard_red, std::nullopt),
      Label6(404, 424, layout::scoreboard_red, std::nullopt),
      Label7(404, 440, layout::scoreboard_red, std::nullopt),
      Label8(404, 456, layout::scoreboard_red, std::nullopt),
      Label9(32, 423, layout::black, std::nullopt),
      Label11(218, 1, layout::white, layout::title_background),
      module_(module),
      clock_(clock),
      pictures_(loadProgramPictures(module)),
      label_font_(CreateFontW(layout::label_font_height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                              ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, layout::label_font_face)),
      window_brush_(CreateSolidBrush(layout::window_colour)),
      accessible_(new FormAccessible(*this)) {
    registerWindowClass<TForm1>(module, class_name, loadProgramIcon(module, SM_CXICON),
                                loadProgramIcon(module, SM_CXSMICON));
    exercise_ = std::make_unique<Exercise>(*this, midi, clock, locale, std::move(results_file));
    present_error_ = [this](const std::wstring& text) {
        MessageBoxW(window_, text.c_str(), window_title, MB_OK | MB_ICONERROR);
    };
    // No border, no title bar, no system menu. Unowned, it has its button on the taskbar.
    window_ = CreateWindowExW(0, class_name, window_title,
                              WS_POPUP | WS_CLIPCHILDREN, 0, 0, layout::width, layout::height,
                              nullptr, nullptr, module, this);
    session_end_ = std::make_unique<SessionEnd>(
        *exercise_, SessionEnd::systemHold(window_),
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
}

void TForm1::createControls() {
    const HFONT font = label_font_.get();
    // Layout captions; the exercise start replaces the placeholders.
    Label1.setCaption(window_, font, L"Label1");
    Label2.setCaption(window_, font, L"Label2");
    Label9.setCaption(window_, font, L"Label9");
    Label11.setCaption(window_, font, window_title);
    Label1.setVisible(window_, false);
    Label2.setVisible(window_, false);

    Image1 = std::make_unique<BoardView>(window_, layout::board, pictures_.board,
                                         clock_,
                                         [this](int x, int y) { exercise_->FormMouseDown(x, y); });
    const auto glyph = [](const RECT& where, const Picture& picture, int width, int height,
                          bool disabled_glyph) {
        return GlyphButtonLook{where, &picture, width, height, disabled_glyph};
    };
    BitBtn1 = std::make_unique<GlyphButton>(
        window_, glyph(layout::question_button, pictures_.question, layout::glyph_side, layout::glyph_side, false),
        L"Nouvelle question", L"Espace", [this] { exercise_->BitBtn1Click(); });
    BitBtn3 = std::make_unique<GlyphButton>(
        window_, glyph(layout::stop_button, pictures_.stop, layout::stop_glyph_width, layout::glyph_side, false),
        L"Abandonner", L"Échap", [this] { exercise_->BitBtn3Click(); });
    BitBtn4 = std::make_unique<GlyphButton>(
        window_, glyph(layout::speaker_button, pictures_.speaker, layout::glyph_side, layout::glyph_side, false),
        L"Réécouter", L"R", [this] { exercise_->BitBtn4Click(); });
    BitBtn5 = std::make_unique<GlyphButton>(
        window_, glyph(layout::quit_button, pictures_.quit, layout::quit_glyph_side, layout::quit_glyph_side, true),
        L"Quitter", L"Ctrl+Q", [this] { exercise_->BitBtn5Click(); });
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
    SetWindowPos(window_, nullptr, 0, 0, area.right - area.left, layout::height, resize_only);
    SetWindowPos(window_, nullptr, 0, 0, layout::width, layout::height, resize_only);
    exercise_->exerciseStart();
}

void TForm1::showCentred() {
    const int x = (GetSystemMetrics(SM_CXSCREEN) - layout::width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - layout::height) / 2;
    SetWindowPos(window_, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(window_);
    SetFocus(window_);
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
    if (const long child = accessibleChildOf(which); child != 0)
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_, OBJID_CLIENT, child);
}

void TForm1::setButtonVisible(ExerciseButton which, bool visible) {
    button(which).setVisible(visible);
}

void TForm1::enableButton(ExerciseButton which) { button(which).setEnabled(true); }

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
    exercise_->FormMouseDown(x, y);
}

void TForm1::keyPressed(WPARAM key, LPARAM details) {
    if (const std::optional<BoardArrow> arrow = arrowOf(key)) {
        Image1->setFocusCell(cellAfterArrow(Image1->focusCell(), *arrow));
        return;
    }
    // A held key repeats: it must not ask question after question.
    if ((details & key_was_down) != 0) return;
    const bool control = held(VK_CONTROL);
    const bool shift = held(VK_SHIFT);
    if (key == 'Q' && control && !shift) {
        BitBtn5->click();
        return;
    }
    if (control || shift) return;
    switch (key) {
        case VK_SPACE:
            if (BitBtn1->isVisible())
                BitBtn1->click();
            else if (BitBtn4->isVisible())
                BitBtn4->click();
            break;
        case VK_ESCAPE:
            if (BitBtn3->isVisible()) BitBtn3->click();
            break;
        case 'R':
            if (BitBtn4->isVisible()) BitBtn4->click();
            break;
        case VK_RETURN: Image1->pressCell(Image1->focusCell()); break;
        default: break;
    }
}

LRESULT TForm1::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        // Any button counts alike; the second press of a double click is one more press.
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: surfacePressed(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); return 0;
        case WM_KEYDOWN: keyPressed(wparam, lparam); return 0;
        case WM_CLOSE:
            // Alt+F4, taskkill, a close from another program: saved as by the quit button; a
            // failed save keeps the window open with its error.
            if (exercise_->windowClosing()) closeWindow();
            return 0;
        case WM_QUERYENDSESSION:
            if (session_end_->queryEnd()) return TRUE;
            PostMessageW(window, show_session_end_error, 0, 0);
            return FALSE;
        case WM_ENDSESSION:
            if (session_end_->ended(wparam != FALSE)) closeWindow();
            return 0;
        case show_session_end_error: session_end_->showPendingError(); return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace battues::win32
