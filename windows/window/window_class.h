#pragma once
// A window procedure that hands each message to the C++ object the window was made for.

#include <windows.h>

namespace battues::win32 {

// `Owner` has `LRESULT handleMessage(HWND, UINT, WPARAM, LPARAM)` and is passed as the
// creation parameter of CreateWindowExW; messages before WM_NCCREATE, and after WM_NCDESTROY,
// go to DefWindowProcW.
template <typename Owner>
LRESULT CALLBACK routedProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (owner == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    return owner->handleMessage(window, message, wparam, lparam);
}

// Registers the class once per process; later calls do nothing.
template <typename Owner>
void registerWindowClass(HINSTANCE module, const wchar_t* name, HICON icon = nullptr,
                         HICON small_icon = nullptr) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(module, name, &existing)) return;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &routedProcedure<Owner>;
    window_class.hInstance = module;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = icon;
    window_class.hIconSm = small_icon;
    window_class.lpszClassName = name;
    RegisterClassExW(&window_class);
}

// Answers WM_PAINT, and WM_PRINTCLIENT (a copy of the window asked for its DC), with
// `paint(dc, area)`; tells whether the message was one of them.
template <typename Paint>
bool handlePaint(HWND window, UINT message, WPARAM wparam, Paint&& paint) {
    if (message == WM_PAINT) {
        PAINTSTRUCT painting{};
        const HDC dc = BeginPaint(window, &painting);
        paint(dc, painting.rcPaint);
        EndPaint(window, &painting);
        return true;
    }
    if (message == WM_PRINTCLIENT) {
        RECT area{};
        GetClientRect(window, &area);
        paint(reinterpret_cast<HDC>(wparam), area);
        return true;
    }
    return false;
}

// The accessible object a window gives for OBJID_CLIENT, or 0 for the system's own.
inline bool asksForClientObject(LPARAM lparam) {
    return static_cast<LONG>(static_cast<DWORD>(lparam)) == OBJID_CLIENT;
}

}  // namespace battues::win32
