#pragma once
// A glyph button for screen readers: a push button named by its words, with its key and a
// press as its default action.

#include "windows/window/accessible_object.h"

namespace battues::win32 {

class GlyphButton;

class ButtonAccessible final : public AccessibleObject {
public:
    explicit ButtonAccessible(GlyphButton& button) : button_(&button) {}
    // The main window's object, which lists this button among its children.
    void setParent(IAccessible* parent) { parent_ = parent; }

protected:
    IAccessible* parentObject() override { return parent_; }
    std::wstring name(long child) override;
    long role(long child) override;
    long state(long child) override;
    std::optional<RECT> screenRect(long child) override;
    std::wstring keyboardShortcut(long child) override;
    bool hasDefaultAction(long child) override;
    void doDefaultAction(long child) override;

private:
    GlyphButton* button_;
    IAccessible* parent_ = nullptr;
};

// What a glyph button is to a screen reader, for whoever lists it (the button itself and the
// main window's object).
long buttonState(const GlyphButton& button);
std::optional<RECT> buttonScreenRect(const GlyphButton& button);

}  // namespace battues::win32
