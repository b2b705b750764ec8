#include "windows/window/screen_reader_queries.h"

#include <windows.h>

namespace battues::win32 {

namespace {

// The window COM makes for each single-threaded apartment, to which it posts the calls made
// from other apartments and processes.
constexpr const wchar_t* com_window_class = L"OleMainThreadWndClass";

HWND comWindowOfThisThread() {
    thread_local HWND found = nullptr;
    if (found != nullptr && IsWindow(found)) return found;
    found = nullptr;
    const DWORD thread = GetCurrentThreadId();
    for (HWND each = FindWindowExW(HWND_MESSAGE, nullptr, com_window_class, nullptr);
         each != nullptr; each = FindWindowExW(HWND_MESSAGE, each, com_window_class, nullptr)) {
        if (GetWindowThreadProcessId(each, nullptr) == thread) {
            found = each;
            break;
        }
    }
    return found;
}

}  // namespace

bool screenReaderRuns() {
    BOOL running = FALSE;
    return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) && running;
}

bool answerScreenReaderQueries() {
    if (!screenReaderRuns()) return false;
    MSG message{};
    // What other threads and processes send (WM_GETOBJECT among it) is handled inside
    // PeekMessage itself; nothing posted is taken.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    if (const HWND com = comWindowOfThisThread()) {
        while (PeekMessageW(&message, com, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    return true;
}

}  // namespace battues::win32
