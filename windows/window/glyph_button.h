#pragma once
// A picture button that shows its glyph only, as a child window of the main window. It acts on
// the left button's release over it, as buttons do, and never takes the keyboard focus: the
// main window handles every key itself, so that hiding a button can never hand the focus (and
// the next Space or Return) to another one, such as the quit button.

#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <string>

#include "windows/window/program_pictures.h"

namespace battues::win32 {

class ButtonAccessible;

struct GlyphButtonLook {
    RECT geometry;          // in the parent's client pixels
    const Picture* glyph;   // the picture holding the glyph(s)
    int glyph_width;
    int glyph_height;
    bool has_disabled_glyph;  // a second glyph, right of the first, for the disabled state
};

class GlyphButton {
public:
    // `words` name it for the pupil who hovers it (a tooltip) and for screen readers;
    // `shortcut` is the key that does the same, as a screen reader tells it.
    GlyphButton(HWND parent, const GlyphButtonLook& look, std::wstring words,
                std::wstring shortcut, std::function<void()> on_click);
    ~GlyphButton();
    GlyphButton(const GlyphButton&) = delete;
    GlyphButton& operator=(const GlyphButton&) = delete;

    HWND window() const { return window_; }
    const std::wstring& words() const { return words_; }
    const std::wstring& shortcut() const { return shortcut_; }
    bool isVisible() const;
    void setVisible(bool visible);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    // Acts as a press and release over it would: runs its click when shown and enabled.
    void click();
    // Acts later, from the message loop (for a screen reader's request, which must not wait).
    void clickLater();
    // Its object for screen readers; the main window's object is its parent.
    ButtonAccessible& accessible() { return *accessible_; }

    // For its window procedure (window_class.h).
    void attach(HWND window) { window_ = window; }
    void paint(HDC dc, const RECT& area);
    IAccessible* accessibleObject();
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    bool pointerOver(LPARAM lparam) const;

    GlyphButtonLook look_;
    std::wstring words_;
    std::wstring shortcut_;
    std::function<void()> on_click_;
    HWND window_ = nullptr;
    bool held_ = false;      // the left button went down over it and is still down
    bool pressed_ = false;   // held, and the pointer is over it: drawn pushed in
    ButtonAccessible* accessible_;
};

}  // namespace battues::win32
