// Reads the running program's window as a screen reader does, from another process, through
// Windows' accessibility interface (MSAA): the window's object from AccessibleObjectFromWindow,
// its children, and the board's 30 drawings. Prints one line for each, UTF-8:
//   <path> | <role> | <name> | <state> | <default action>
// where <path> is "window", "child N" or "board N". With --press N it then does the default
// action of the window's child N (a button) and prints the window's children again after
// --wait-ms milliseconds (default 1000).
// With --listen-ms N it listens, from before the program's window shows, to the window's
// accessibility events, as a screen reader that runs says it does (SPI_SETSCREENREADER): each
// printed by tests/windows/msaa_events.h with what it names; once the window is read it goes on
// for N ms, pressing the keys of --keys "SPACE@1000,RIGHT@2500" meanwhile.
#include <windows.h>
#include <objbase.h>
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/windows/accessible_calls.h"
#include "tests/windows/msaa_events.h"
#include "windows/platform/utf16.h"

namespace {

constexpr const wchar_t* title = L"Reconnaissance auditive de battues";
constexpr int board_child = 5;
constexpr int find_attempts = 100;
constexpr DWORD find_pause_ms = 100;

std::string utf8(const std::wstring& text) { return battues::win32::toUtf8(text); }

using battues::testing::takeText;

VARIANT child(long id) { return battues::testing::childId(id); }

void printOne(IAccessible* object, long id, const std::string& path) {
    BSTR name = nullptr, action = nullptr;
    VARIANT role, state;
    VariantInit(&role);
    VariantInit(&state);
    const HRESULT named = object->get_accName(child(id), &name);
    object->get_accDefaultAction(child(id), &action);
    object->get_accRole(child(id), &role);
    object->get_accState(child(id), &state);
    if (FAILED(named)) std::printf("%s | failed 0x%08lx\n", path.c_str(), static_cast<unsigned long>(named));
    std::printf("%s | %ld | %s | %ld | %s\n", path.c_str(), role.vt == VT_I4 ? role.lVal : -1,
                utf8(takeText(name)).c_str(), state.vt == VT_I4 ? state.lVal : -1,
                utf8(takeText(action)).c_str());
}

IAccessible* childObject(IAccessible* parent, long id) {
    IDispatch* dispatch = nullptr;
    if (parent->get_accChild(child(id), &dispatch) != S_OK || dispatch == nullptr) return nullptr;
    IAccessible* object = nullptr;
    dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&object));
    dispatch->Release();
    return object;
}

void printWindow(IAccessible* window, bool with_board) {
    printOne(window, CHILDID_SELF, "window");
    long count = 0;
    window->get_accChildCount(&count);
    for (long id = 1; id <= count; ++id) printOne(window, id, "child " + std::to_string(id));
    if (!with_board) return;
    IAccessible* board = childObject(window, board_child);
    if (board == nullptr) {
        std::printf("board | none\n");
        return;
    }
    long cells = 0;
    board->get_accChildCount(&cells);
    for (long id = 1; id <= cells; ++id) printOne(board, id, "board " + std::to_string(id));
    board->Release();
}

}  // namespace

// Windows' flag that a screen reader runs, set while this reader listens, as NVDA sets it.
class ScreenReaderFlag {
public:
    explicit ScreenReaderFlag(bool set) : set_(set) {
        if (!set_) return;
        SystemParametersInfoW(SPI_GETSCREENREADER, 0, &before_, 0);
        SystemParametersInfoW(SPI_SETSCREENREADER, TRUE, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    }
    ~ScreenReaderFlag() {
        if (set_)
            SystemParametersInfoW(SPI_SETSCREENREADER, before_, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    }
    ScreenReaderFlag(const ScreenReaderFlag&) = delete;
    ScreenReaderFlag& operator=(const ScreenReaderFlag&) = delete;

private:
    bool set_;
    BOOL before_ = FALSE;
};

int main(int argc, char** argv) {
    long press = 0;
    DWORD wait_ms = 1000;
    DWORD listen_ms = 0;
    std::string keys;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--press") press = std::atol(argv[i + 1]);
        if (option == "--wait-ms") wait_ms = static_cast<DWORD>(std::atol(argv[i + 1]));
        if (option == "--listen-ms") listen_ms = static_cast<DWORD>(std::atol(argv[i + 1]));
        if (option == "--keys") keys = argv[i + 1];
    }
    const std::vector<battues::testing::TimedKey> timed_keys = battues::testing::parseKeys(keys);
    if (!keys.empty() && timed_keys.empty()) {
        std::printf("unknown keys: %s\n", keys.c_str());
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const bool listening = listen_ms > 0;
    const ScreenReaderFlag flag(listening);
    if (listening) {
        battues::testing::listenToProgramEvents();
        std::printf("listening\n");
        std::fflush(stdout);
    }
    HWND found = nullptr;
    for (int attempt = 0; attempt < find_attempts && found == nullptr; ++attempt) {
        found = FindWindowW(L"BattuesForm", title);
        if (found == nullptr || !IsWindowVisible(found)) {
            found = nullptr;
            battues::testing::pumpFor(find_pause_ms, {});
        }
    }
    if (found == nullptr) {
        std::printf("no window\n");
        return 1;
    }
    IAccessible* window = nullptr;
    const HRESULT got = AccessibleObjectFromWindow(found, static_cast<DWORD>(OBJID_CLIENT),
                                                   IID_IAccessible, reinterpret_cast<void**>(&window));
    if (FAILED(got) || window == nullptr) {
        std::printf("no accessible object (0x%08lx)\n", static_cast<unsigned long>(got));
        return 1;
    }
    printWindow(window, true);
    if (press != 0) {
        const HRESULT done = window->accDoDefaultAction(child(press));
        std::printf("pressed child %ld: 0x%08lx\n", press, static_cast<unsigned long>(done));
        std::fflush(stdout);
        Sleep(wait_ms);
        printWindow(window, false);
    }
    if (listening) {
        SetForegroundWindow(found);
        battues::testing::pumpFor(listen_ms, timed_keys);
        battues::testing::stopListening();
    }
    window->Release();
    CoUninitialize();
    return 0;
}
