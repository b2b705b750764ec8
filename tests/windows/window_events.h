#pragma once
// What the window tells screen readers, heard inside the test's own process: Windows'
// accessibility events as they come, and the flag that says a screen reader runs.

#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/windows/accessible_calls.h"

namespace battues::testing {

// Every event of this process, in order, while it lives.
struct EventLog {
    struct Event {
        DWORD event;
        HWND window;
        LONG object;
        LONG child;
    };
    static inline std::vector<Event> events;
    // Runs at each event, as a screen reader reads what it names.
    static inline std::function<void(const Event&)> on_event;
    static void CALLBACK heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                               DWORD, DWORD) {
        events.push_back({event, window, object, child});
        if (on_event) on_event(events.back());
    }
    EventLog()
        : hook(SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &heard, GetCurrentProcessId(), 0,
                               WINEVENT_OUTOFCONTEXT)) {
        events.clear();
    }
    ~EventLog() {
        UnhookWinEvent(hook);
        on_event = nullptr;
    }
    std::vector<Event> of(DWORD kind) const {
        std::vector<Event> found;
        for (const Event& e : events)
            if (e.event == kind) found.push_back(e);
        return found;
    }
    HWINEVENTHOOK hook;
};

// The name of what an event is about, read back as a screen reader reads it when told.
inline std::wstring nameOfEventSource(const EventLog::Event& e) {
    IAccessible* source = nullptr;
    VARIANT which;
    VariantInit(&which);
    if (FAILED(AccessibleObjectFromEvent(e.window, static_cast<DWORD>(e.object),
                                         static_cast<DWORD>(e.child), &source, &which)) ||
        source == nullptr)
        return {};
    BSTR name = nullptr;
    const HRESULT got = source->get_accName(which, &name);
    source->Release();
    return got == S_OK ? takeText(name) : std::wstring();
}

// Windows' flag that a screen reader runs, set for one test.
class ScreenReaderRunning {
public:
    ScreenReaderRunning() {
        SystemParametersInfoW(SPI_GETSCREENREADER, 0, &before_, 0);
        SystemParametersInfoW(SPI_SETSCREENREADER, TRUE, nullptr, 0);
    }
    ~ScreenReaderRunning() { SystemParametersInfoW(SPI_SETSCREENREADER, before_, nullptr, 0); }

private:
    BOOL before_ = FALSE;
};

}  // namespace battues::testing
