#include "tests/windows/msaa_events.h"

#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "tests/windows/accessible_calls.h"
#include "windows/platform/utf16.h"

namespace battues::testing {

namespace {

HWINEVENTHOOK hook = nullptr;
// Control+Q, the quit key, stands for itself in a list.
constexpr WORD control_q = 0xFFFF;

std::string utf8(const std::wstring& text) { return battues::win32::toUtf8(text); }

bool isProgramWindow(HWND window) {
    const HWND root = GetAncestor(window, GA_ROOT);
    wchar_t name[64] = {};
    return root != nullptr && GetClassNameW(root, name, 64) > 0 && std::wstring(name) == L"BattuesForm";
}

const char* kindOf(DWORD event) {
    switch (event) {
        case EVENT_SYSTEM_ALERT: return "alert";
        case EVENT_OBJECT_FOCUS: return "focus";
        case EVENT_OBJECT_NAMECHANGE: return "name";
        default: return nullptr;
    }
}

void CALLBACK heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                    DWORD at_ms) {
    const char* kind = kindOf(event);
    if (kind == nullptr || window == nullptr || !isProgramWindow(window)) return;
    IAccessible* source = nullptr;
    VARIANT which;
    VariantInit(&which);
    std::wstring name, description;
    if (SUCCEEDED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object),
                                            static_cast<DWORD>(child), &source, &which)) &&
        source != nullptr) {
        BSTR text = nullptr;
        if (source->get_accName(which, &text) == S_OK) name = takeText(text);
        text = nullptr;
        if (source->get_accDescription(which, &text) == S_OK) description = takeText(text);
        source->Release();
    }
    std::printf("event | %lu | %s | %s | %s\n", static_cast<unsigned long>(at_ms), kind,
                utf8(name).c_str(), utf8(description).c_str());
    std::fflush(stdout);
}

WORD keyNamed(const std::string& name) {
    if (name == "SPACE") return VK_SPACE;
    if (name == "RETURN") return VK_RETURN;
    if (name == "ESCAPE") return VK_ESCAPE;
    if (name == "LEFT") return VK_LEFT;
    if (name == "RIGHT") return VK_RIGHT;
    if (name == "UP") return VK_UP;
    if (name == "DOWN") return VK_DOWN;
    if (name == "F1") return VK_F1;
    if (name == "CTRLQ") return control_q;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return static_cast<WORD>(name[0]);
    return 0;
}

void press(WORD key) {
    const bool with_control = key == control_q;
    const WORD pressed = with_control ? WORD{'Q'} : key;
    INPUT strokes[4] = {};
    UINT count = 0;
    const auto stroke = [&](WORD which, DWORD flags) {
        strokes[count].type = INPUT_KEYBOARD;
        strokes[count].ki.wVk = which;
        strokes[count].ki.dwFlags = flags;
        ++count;
    };
    if (with_control) stroke(VK_CONTROL, 0);
    stroke(pressed, 0);
    stroke(pressed, KEYEVENTF_KEYUP);
    if (with_control) stroke(VK_CONTROL, KEYEVENTF_KEYUP);
    SendInput(count, strokes, sizeof(INPUT));
}

}  // namespace

void listenToProgramEvents() {
    hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &heard, 0, 0,
                           WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
}

void stopListening() {
    if (hook != nullptr) UnhookWinEvent(hook);
    hook = nullptr;
}

std::vector<TimedKey> parseKeys(const std::string& list) {
    std::vector<TimedKey> keys;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        const std::size_t at = item.find('@');
        if (at == std::string::npos) return {};
        const std::string label = item.substr(0, at);
        const WORD key = keyNamed(label);
        if (key == 0) return {};
        keys.push_back({key, label, static_cast<DWORD>(std::stoul(item.substr(at + 1)))});
    }
    return keys;
}

void pumpFor(DWORD ms, const std::vector<TimedKey>& keys) {
    const DWORD start = GetTickCount();
    std::size_t next = 0;
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) break;
        while (next < keys.size() && keys[next].after_ms <= elapsed) {
            std::printf("key | %lu | %s\n", static_cast<unsigned long>(GetTickCount()),
                        keys[next].label.c_str());
            std::fflush(stdout);
            press(keys[next].key);
            ++next;
        }
        DWORD wait = ms - elapsed;
        if (next < keys.size()) wait = std::min(wait, keys[next].after_ms - elapsed);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
}

}  // namespace battues::testing
