#include "windows/window/button_accessible.h"

#include "windows/window/glyph_button.h"

namespace battues::win32 {

long buttonState(const GlyphButton& button) {
    long state = 0;
    if (!button.isVisible()) state |= STATE_SYSTEM_INVISIBLE;
    if (!button.isEnabled()) state |= STATE_SYSTEM_UNAVAILABLE;
    return state;
}

std::optional<RECT> buttonScreenRect(const GlyphButton& button) {
    if (!button.isVisible()) return std::nullopt;
    RECT area{};
    GetWindowRect(button.window(), &area);
    return area;
}

std::wstring ButtonAccessible::name(long) { return button_->words(); }
long ButtonAccessible::role(long) { return ROLE_SYSTEM_PUSHBUTTON; }
long ButtonAccessible::state(long) { return buttonState(*button_); }
std::optional<RECT> ButtonAccessible::screenRect(long) { return buttonScreenRect(*button_); }
std::wstring ButtonAccessible::keyboardShortcut(long) { return button_->shortcut(); }
bool ButtonAccessible::hasDefaultAction(long) { return button_->isVisible() && button_->isEnabled(); }
void ButtonAccessible::doDefaultAction(long) { button_->clickLater(); }

}  // namespace battues::win32
