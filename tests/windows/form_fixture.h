#pragma once
// The real Win32 main window over a recording MIDI port and virtual time, for window tests;
// presses are posted to the window under the point, as the system routes a real press.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/locale_format.h"
#include "tests/support/board_cells.h"
#include "tests/support/recording_port.h"
#include "tests/support/virtual_clock.h"
#include "windows/window/main_form.h"
#include "windows/window/message_pump.h"

namespace battues::testing {

// A results file in a folder that cannot exist, unless a test gives its own.
inline const std::filesystem::path no_results_file = u8"Z:\\nonexistent\\folder\\Résultats.txt";

struct FormFixture {
    explicit FormFixture(std::filesystem::path results = no_results_file)
        : clock(36'000'000, 1),
          form(GetModuleHandleW(nullptr), midi, clock, locale, std::move(results)) {
        form.setErrorPresenter([this](const std::wstring& text) { errors.push_back(text); });
        // The session's hold and its log, read instead of given to Windows and standard error.
        form.sessionEnd().setHold({[this](const std::wstring& reason) {
                                       held_reason = reason;
                                       reasons_shown.push_back(reason);
                                   },
                                   [this] { held_reason.reset(); }});
        form.sessionEnd().setDiagnostics(diagnostics);
        // The lights after a playback wait in virtual time too.
        form.Image1->setDeferred([this](TimelinePoint due, std::function<void()> step) {
            clock.at(VirtualClock::toMs(due), std::move(step));
        });
        form.showCentred();
        win32::processPendingMessages();
        port.clear();
    }
    ~FormFixture() {
        // A quit message left by a test must not end the next one's handling.
        MSG left{};
        while (PeekMessageW(&left, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    // Posts a press and its release at window point (x, y) to the control under it, with
    // that control's coordinates, to be handled at the next message handling.
    void postPress(int x, int y, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
        POINT at{x, y};
        HWND under = RealChildWindowFromPoint(form.window(), at);
        if (under == nullptr) under = form.window();
        MapWindowPoints(form.window(), under, &at, 1);
        PostMessageW(under, down, 0, MAKELPARAM(at.x, at.y));
        PostMessageW(under, up, 0, MAKELPARAM(at.x, at.y));
    }
    // The same, handled at once.
    void press(int x, int y, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
        postPress(x, y, down, up);
        win32::processPendingMessages();
    }
    // A press in the middle of metre m's cell.
    void pressCell(int m) { press(form.boardLeft() + cellCentreX(m), form.boardTop() + cellCentreY(m)); }
    // Presses a button (with the mouse, in its middle) and handles it: a question or a replay
    // plays to its end or its stop inside.
    void click(win32::GlyphButton& button) {
        RECT area{};
        GetWindowRect(button.window(), &area);
        MapWindowPoints(HWND_DESKTOP, form.window(), reinterpret_cast<POINT*>(&area), 2);
        press((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    }
    // At virtual time `at_ms`, a press on metre m's cell is made.
    void pressCellAt(std::int64_t at_ms, int m) {
        clock.at(at_ms, [this, m] {
            postPress(form.boardLeft() + cellCentreX(m), form.boardTop() + cellCentreY(m));
        });
    }
    void clickAt(std::int64_t at_ms, win32::GlyphButton& button) {
        clock.at(at_ms, [this, &button] {
            RECT area{};
            GetWindowRect(button.window(), &area);
            MapWindowPoints(HWND_DESKTOP, form.window(), reinterpret_cast<POINT*>(&area), 2);
            postPress((area.left + area.right) / 2, (area.top + area.bottom) / 2);
        });
    }
    // A key going down (and up), as the keyboard sends it to the focused window.
    void key(WPARAM virtual_key, bool repeat = false) {
        const LPARAM details = repeat ? (LPARAM{1} << 30) | 1 : 1;
        PostMessageW(form.window(), WM_KEYDOWN, virtual_key, details);
        PostMessageW(form.window(), WM_KEYUP, virtual_key, details | (LPARAM{3} << 30));
        win32::processPendingMessages();
    }
    // A key with Control held.
    void controlKey(WPARAM virtual_key) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        key(virtual_key);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
    }
    void nextQuestionIs(int m) {
        auto& r = form.exercise().record();
        r.ordre[static_cast<std::size_t>(r.rang)] = m;
    }
    ScoreRecord& record() { return form.exercise().record(); }
    std::wstring caption(const win32::SurfaceLabel& label) const { return label.caption(); }

    VirtualClock clock;
    RecordingPort port;
    TMidi midi{port, clock, nullptr};
    FrenchLocaleFormat locale;
    win32::TForm1 form;
    std::vector<std::wstring> errors;
    std::optional<std::wstring> held_reason;  // what holds the session's end now, if anything
    std::vector<std::wstring> reasons_shown;  // every reason it was held with, in order
    std::ostringstream diagnostics;
};

// A private folder for a results file.
struct ResultsFolder {
    ResultsFolder() {
        const auto unique = std::chrono::steady_clock::now().time_since_epoch().count();
        path = std::filesystem::temp_directory_path() / ("battues-form-" + std::to_string(unique));
        std::filesystem::create_directories(path);
    }
    ~ResultsFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// Whether the window has asked the message loop to end.
inline bool quitPosted() {
    MSG quit{};
    return PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

inline std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The window's picture as it draws it (board child included), as 0x00RRGGBB pixels, row by row.
struct Snapshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Asks `window` to draw its client area into a bitmap.
inline Snapshot snapshotOf(HWND window) {
    RECT area{};
    GetClientRect(window, &area);
    Snapshot shot;
    shot.width = area.right;
    shot.height = area.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;  // top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC dc = CreateCompatibleDC(screen);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    shot.pixels.assign(words, words + shot.width * shot.height);
    for (std::uint32_t& pixel : shot.pixels) pixel &= 0xFFFFFF;
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return shot;
}

}  // namespace battues::testing
