#include "windows/window/keys_during_waits.h"

#include <windows.h>

#include "windows/window/screen_reader_queries.h"

namespace battues::win32 {

namespace {

bool isArrow(WPARAM key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

// Held with an arrow (Shift+arrow moves the frame too) and doing nothing alone.
bool isModifier(WPARAM key) {
    switch (key) {
        case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
        case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
        case VK_CAPITAL: case VK_LWIN: case VK_RWIN: return true;
        default: return false;
    }
}

// handled_key_leftover: a message that can be handled now, whatever comes after it.
enum class PendingKey { arrow, handled_key_leftover, other };

PendingKey kindOf(const MSG& message) {
    switch (message.message) {
        case WM_KEYDOWN:
            if (isArrow(message.wParam)) return PendingKey::arrow;
            return isModifier(message.wParam) ? PendingKey::handled_key_leftover : PendingKey::other;
        // What follows a press already handled: nothing of the exercise's depends on it.
        case WM_KEYUP:
        case WM_CHAR:
        case WM_DEADCHAR: return PendingKey::handled_key_leftover;
        // Alt's messages open the window's menu handling: left for the message loop.
        default: return PendingKey::other;
    }
}

}  // namespace

bool takeLeadingArrowKeys() {
    bool moved = false;
    MSG message{};
    // The key messages in the order they came; hardware and posted alike.
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) {
        const PendingKey kind = kindOf(message);
        if (kind == PendingKey::other) break;
        if (!PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) break;
        DispatchMessageW(&message);
        moved |= kind == PendingKey::arrow;
    }
    return moved;
}

bool serveDuringWait() {
    takeLeadingArrowKeys();
    answerScreenReaderQueries();
    return true;
}

}  // namespace battues::win32
