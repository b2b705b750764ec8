#include "windows/window/surface_label.h"

namespace battues::win32 {

int textWidth(HWND window, HFONT font, const std::wstring& text) {
    const HDC dc = GetDC(window);
    const HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return size.cx;
}

void SurfaceLabel::invalidate(HWND window) const {
    const RECT where = area();
    InvalidateRect(window, &where, FALSE);
}

void SurfaceLabel::setCaption(HWND window, HFONT font, std::wstring caption) {
    invalidate(window);
    caption_ = std::move(caption);
    const HDC dc = GetDC(window);
    const HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE text{};
    GetTextExtentPoint32W(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    size_ = SIZE{text.cx, metrics.tmHeight};
    invalidate(window);
}

void SurfaceLabel::setVisible(HWND window, bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    invalidate(window);
}

void SurfaceLabel::paint(HDC dc, HFONT font) const {
    if (!visible_) return;
    RECT where = area();
    if (background_) {
        SetBkColor(dc, *background_);
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &where, nullptr, 0, nullptr);
    }
    const HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text_colour_);
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &where,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
}

}  // namespace battues::win32
