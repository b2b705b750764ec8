// Reads a message box from another process, as a user sees it: waits for a visible dialog box
// titled as its first argument (UTF-8), prints its text (UTF-8), then answers it with OK. Exits 1 when no such box came
// within --wait-ms milliseconds (default 20000).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include "windows/platform/utf16.h"

namespace {

constexpr DWORD find_pause_ms = 100;
// The dialog class of every message box.
constexpr const wchar_t* box_class = L"#32770";

std::wstring wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

std::string utf8(const std::wstring& text) { return battues::win32::toUtf8(text); }

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

struct BoxReading {
    std::wstring text;
};

// The box's message is its longest static text.
BOOL CALLBACK readChild(HWND child, LPARAM reading_address) {
    auto& reading = *reinterpret_cast<BoxReading*>(reading_address);
    wchar_t kind[32] = {};
    GetClassNameW(child, kind, 32);
    if (lstrcmpiW(kind, L"Static") != 0) return TRUE;
    const std::wstring text = windowText(child);
    if (text.size() > reading.text.size()) reading.text = text;
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: message_box_reader TITLE [--wait-ms N]\n");
        return 2;
    }
    const std::wstring title = wide(argv[1]);
    DWORD wait_ms = 20000;
    if (argc == 4 && std::string(argv[2]) == "--wait-ms") wait_ms = static_cast<DWORD>(std::atol(argv[3]));
    HWND box = nullptr;
    for (DWORD waited = 0; waited <= wait_ms && box == nullptr; waited += find_pause_ms) {
        box = FindWindowW(box_class, title.c_str());
        if (box == nullptr || !IsWindowVisible(box)) {
            box = nullptr;
            Sleep(find_pause_ms);
        }
    }
    if (box == nullptr) {
        std::printf("no box\n");
        return 1;
    }
    BoxReading reading;
    EnumChildWindows(box, readChild, reinterpret_cast<LPARAM>(&reading));
    std::printf("%s\n", utf8(reading.text).c_str());
    std::fflush(stdout);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
}
