#pragma once
// A label of the window surface: it sizes itself to its text from its fixed corner, is drawn
// by the window, and takes a press over it and does nothing with it.

#include <windows.h>

#include <optional>
#include <string>

namespace battues::win32 {

// The width in pixels of `text` drawn in `font` on `window`.
int textWidth(HWND window, HFONT font, const std::wstring& text);

class SurfaceLabel {
public:
    // `background`: filled behind the text, or nothing for a label the window shows through.
    SurfaceLabel(int left, int top, COLORREF text, std::optional<COLORREF> background)
        : left_(left), top_(top), text_colour_(text), background_(background) {}

    // Sets the text, measured in `font`, and has the window repaint where it was and is.
    void setCaption(HWND window, HFONT font, std::wstring caption);
    const std::wstring& caption() const { return caption_; }
    void setVisible(HWND window, bool visible);
    bool isVisible() const { return visible_; }
    // Where it lies in the window: its corner and its text's size.
    RECT area() const { return RECT{left_, top_, left_ + size_.cx, top_ + size_.cy}; }
    void paint(HDC dc, HFONT font) const;

private:
    void invalidate(HWND window) const;

    int left_;
    int top_;
    COLORREF text_colour_;
    std::optional<COLORREF> background_;
    std::wstring caption_;
    SIZE size_{};
    bool visible_ = true;
};

}  // namespace battues::win32
