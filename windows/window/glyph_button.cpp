#include "windows/window/glyph_button.h"

#include <windowsx.h>

#include "windows/window/button_accessible.h"
#include "windows/window/gdi_handles.h"
#include "windows/window/window_class.h"

namespace battues::win32 {

namespace {

constexpr const wchar_t* class_name = L"BattuesGlyphButton";
// Posted to itself by clickLater().
constexpr UINT click_later_message = WM_APP + 1;
// How far the glyph moves when the button is pushed in, as a button's face does.
constexpr int pushed_offset = 1;
// How much of the face colour lies over a disabled button's glyph.
constexpr BYTE disabled_glyph_veil = 160;

HINSTANCE moduleOf(HWND window) {
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
}

}  // namespace

GlyphButton::GlyphButton(HWND parent, const GlyphButtonLook& look, std::wstring words,
                         std::wstring shortcut, std::function<void()> on_click)
    : look_(look),
      words_(std::move(words)),
      shortcut_(std::move(shortcut)),
      on_click_(std::move(on_click)),
      accessible_(new ButtonAccessible(*this)) {
    const HINSTANCE module = moduleOf(parent);
    registerWindowClass<GlyphButton>(module, class_name);
    // The words are its window text too, for tools that read windows rather than objects.
    window_ = CreateWindowExW(0, class_name, words_.c_str(), WS_CHILD | WS_VISIBLE,
                              look.geometry.left, look.geometry.top,
                              look.geometry.right - look.geometry.left,
                              look.geometry.bottom - look.geometry.top, parent, nullptr, module,
                              this);
}

GlyphButton::~GlyphButton() {
    if (window_ != nullptr) DestroyWindow(window_);
    accessible_->disconnect();
    accessible_->Release();
}

bool GlyphButton::isVisible() const { return (GetWindowLongW(window_, GWL_STYLE) & WS_VISIBLE) != 0; }

void GlyphButton::setVisible(bool visible) {
    if (visible == isVisible()) return;
    if (!visible && GetCapture() == window_) ReleaseCapture();
    ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
}

bool GlyphButton::isEnabled() const { return IsWindowEnabled(window_) != FALSE; }

void GlyphButton::setEnabled(bool enabled) {
    EnableWindow(window_, enabled ? TRUE : FALSE);
    InvalidateRect(window_, nullptr, FALSE);
}

void GlyphButton::click() {
    if (isVisible() && isEnabled() && on_click_) on_click_();
}

void GlyphButton::clickLater() { PostMessageW(window_, click_later_message, 0, 0); }

bool GlyphButton::pointerOver(LPARAM lparam) const {
    RECT area{};
    GetClientRect(window_, &area);
    const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    return PtInRect(&area, at) != FALSE;
}

IAccessible* GlyphButton::accessibleObject() { return accessible_; }

// The whole face, whatever part is asked: a button is small.
void GlyphButton::paint(HDC target, const RECT&) {
    RECT area{};
    GetClientRect(window_, &area);
    {
        const BufferedPaint buffer(target, area);
        RECT face = area;
        DrawFrameControl(buffer.dc(), &face, DFC_BUTTON,
                         DFCS_BUTTONPUSH | (pressed_ ? DFCS_PUSHED : 0));
        const int offset = pressed_ ? pushed_offset : 0;
        const int x = (area.right - look_.glyph_width) / 2 + offset;
        const int y = (area.bottom - look_.glyph_height) / 2 + offset;
        const int source_x = !isEnabled() && look_.has_disabled_glyph ? look_.glyph_width : 0;
        drawGlyph(buffer.dc(), *look_.glyph, source_x, look_.glyph_width, look_.glyph_height, x, y);
        // A button without a glyph of its own for the disabled state shows its glyph faded, as
        // the Qt window's does.
        if (!isEnabled() && !look_.has_disabled_glyph) {
            const RECT glyph{x, y, x + look_.glyph_width, y + look_.glyph_height};
            veilArea(buffer.dc(), glyph, GetSysColor(COLOR_BTNFACE), disabled_glyph_veil);
        }
    }
}

LRESULT GlyphButton::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            held_ = pressed_ = true;
            SetCapture(window_);
            InvalidateRect(window_, nullptr, FALSE);
            return 0;
        case WM_MOUSEMOVE:
            if (held_ && pressed_ != pointerOver(lparam)) {
                pressed_ = !pressed_;
                InvalidateRect(window_, nullptr, FALSE);
            }
            return 0;
        case WM_LBUTTONUP: {
            const bool acts = held_ && pointerOver(lparam);
            held_ = pressed_ = false;
            if (GetCapture() == window_) ReleaseCapture();
            InvalidateRect(window_, nullptr, FALSE);
            UpdateWindow(window_);
            // The click may run for a whole metre, handling messages inside: the button is
            // back to its face first.
            if (acts) click();
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (held_) {
                held_ = pressed_ = false;
                InvalidateRect(window_, nullptr, FALSE);
            }
            return 0;
        case WM_ENABLE: InvalidateRect(window_, nullptr, FALSE); return 0;
        case click_later_message: click(); return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace battues::win32
