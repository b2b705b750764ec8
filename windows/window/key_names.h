#pragma once
// Windows' keys as the exercise's key table names them (exercise/window_keys.h).

#include <windows.h>

#include <string_view>

#include "exercise/window_keys.h"

namespace battues::win32 {

// A letter "A" to "Z", or one of key_name's names; empty for a key the table does not name.
std::string_view keyNameOf(WPARAM key);

// A key going down, with Control and Shift as held now (Alt with a key comes as WM_SYSKEYDOWN,
// never as a press here).
KeyPress keyPressOf(WPARAM key, bool repeat);

}  // namespace battues::win32
