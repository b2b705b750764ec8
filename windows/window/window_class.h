#pragma once
// A window procedure that hands each message to the C++ object the window was made for.

#include <windows.h>
#include <oleacc.h>

namespace battues::win32 {

// The procedure of a window made for a C++ object `Owner`, passed as the creation parameter of
// CreateWindowExW. What all our windows answer alike is answered here: the owner draws the
// whole window itself (WM_PAINT, and WM_PRINTCLIENT when a copy is asked for its DC; nothing is
// erased first) and gives its object for screen readers (WM_GETOBJECT for OBJID_CLIENT). The
// rest goes to the owner. `Owner` has:
//   void attach(HWND)                   the window, once made (nullptr once it is gone)
//   void paint(HDC, const RECT& part)   draws `part` of the window
//   IAccessible* accessibleObject()
//   LRESULT handleMessage(HWND, UINT, WPARAM, LPARAM)
template <typename Owner>
LRESULT CALLBACK routedProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* made_for = static_cast<Owner*>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made_for));
        made_for->attach(window);
    }
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT painting{};
            const HDC dc = BeginPaint(window, &painting);
            owner->paint(dc, painting.rcPaint);
            EndPaint(window, &painting);
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT area{};
            GetClientRect(window, &area);
            owner->paint(reinterpret_cast<HDC>(wparam), area);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_GETOBJECT:
            if (static_cast<LONG>(static_cast<DWORD>(lparam)) == OBJID_CLIENT)
                return LresultFromObject(IID_IAccessible, wparam, owner->accessibleObject());
            break;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            owner->attach(nullptr);
            return DefWindowProcW(window, message, wparam, lparam);
        default: break;
    }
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

}  // namespace battues::win32
