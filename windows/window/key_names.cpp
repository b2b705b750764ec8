#include "windows/window/key_names.h"

#include <array>
#include <string>

namespace battues::win32 {

namespace {

bool held(int virtual_key) { return GetKeyState(virtual_key) < 0; }

}  // namespace

std::string_view keyNameOf(WPARAM key) {
    static const std::array<std::string, 26> letters = [] {
        std::array<std::string, 26> each;
        for (std::size_t i = 0; i < each.size(); ++i) each[i] = std::string(1, static_cast<char>('A' + i));
        return each;
    }();
    if (key >= 'A' && key <= 'Z') return letters[key - 'A'];
    switch (key) {
        case VK_SPACE: return key_name::space;
        case VK_ESCAPE: return key_name::escape;
        case VK_RETURN: return key_name::enter;
        case VK_LEFT: return key_name::left;
        case VK_RIGHT: return key_name::right;
        case VK_UP: return key_name::up;
        case VK_DOWN: return key_name::down;
        case VK_F1: return key_name::f1;
        default: return {};
    }
}

KeyPress keyPressOf(WPARAM key, bool repeat) {
    return KeyPress{keyNameOf(key), held(VK_CONTROL), held(VK_SHIFT), false, repeat};
}

}  // namespace battues::win32
