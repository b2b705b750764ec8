/*
 * Carries the core's calls out to the page's JavaScript and the page's events back in. The EM_JS
 * functions have C signatures and JavaScript bodies, and the BrowserPage methods turn strings,
 * enums and bools into the pointers and ints these accept. Input comes one event at a time:
 * events_take() puts it in Module.battuesEvent, and its fields must be read before the next take
 * replaces it. The error box and the event wait are asynchronous: the C++ caller is suspended
 * there while the browser goes on running.
 */
#include "web/core/browser_page.h"

#include <emscripten.h>

#include <chrono>
#include <cstdlib>
#include <memory>

// The calls into the page. Texts go as UTF-8 in the module's memory; a text coming back is a
// copy the module's allocator made, freed here.

EM_JS(void, page_set_title, (const char* text), { battuesPage.setTitle(UTF8ToString(text)); });
EM_JS(void, page_set_caption, (const char* label, const char* text),
      { battuesPage.setCaption(UTF8ToString(label), UTF8ToString(text)); });
EM_JS(void, page_set_button_visible, (const char* button, int visible),
      { battuesPage.setButtonVisible(UTF8ToString(button), visible !== 0); });
EM_JS(void, page_set_button_enabled, (const char* button, int enabled),
      { battuesPage.setButtonEnabled(UTF8ToString(button), enabled !== 0); });
EM_JS(void, page_set_highlight, (int visible, int left, int top, int width, int height),
      { battuesPage.setHighlight(visible !== 0, left, top, width, height); });
EM_JS(void, page_set_focus_frame, (int cell), { battuesPage.setFocusFrame(cell); });
// Builds a JavaScript array from one heap byte per cell, so the page holds nothing that points
// into the caller's buffer.
EM_JS(void, page_set_cells_asked, (const unsigned char* asked, int count), {
    const cells = [];
    for (let i = 0; i < count; ++i) cells.push(HEAPU8[asked + i] !== 0);
    battuesPage.setCellsAsked(cells);
});
EM_JS(void, page_set_beat_light, (int cell, int tick), { battuesPage.setBeatLight(cell, tick); });
EM_JS(void, page_announce, (const char* text), { battuesPage.announce(UTF8ToString(text)); });
// The await holds the C++ caller until the page's promise settles, which is how showError()
// returns after the box is dismissed.
EM_ASYNC_JS(void, page_show_error, (const char* text), {
    await battuesPage.showError(UTF8ToString(text));
});
EM_JS(void, page_close_window, (), { battuesPage.closeWindow(); });
// slice() copies the bytes, so the page can keep them once the C++ string is gone. A reply that is
// not a string, such as undefined, comes back as the empty text and so counts as kept.
EM_JS(char*, page_store_result_line, (const unsigned char* bytes, int length), {
    const reason = battuesPage.storeResultLine(HEAPU8.slice(bytes, bytes + length));
    return allocateUTF8(typeof reason === "string" ? reason : "");
});

// The events: the queue's oldest is taken into Module.battuesEvent, then read field by field.
EM_JS(int, events_take, (), { return Module.battuesTakeEvent(); });
// A field that is missing or not a number reads as 0.
EM_JS(double, event_number, (const char* field), {
    const value = Module.battuesEvent[UTF8ToString(field)];
    return typeof value === "number" ? value : 0;
});
// Goes by JavaScript truthiness, so a field the page left out reads as false.
EM_JS(int, event_flag, (const char* field), {
    return Module.battuesEvent[UTF8ToString(field)] ? 1 : 0;
});
EM_JS(char*, event_text, (const char* field), {
    const value = Module.battuesEvent[UTF8ToString(field)];
    return allocateUTF8(typeof value === "string" ? value : "");
});
EM_ASYNC_JS(void, events_wait, (double timeout_ms), { await Module.battuesWaitEvent(timeout_ms); });

namespace battues::web {

namespace {

// Takes ownership of the copy and releases it with free() after the returned string is built, even
// if building it throws. A null pointer gives an empty string.
std::string takeText(char* copy) {
    const std::unique_ptr<char, decltype(&std::free)> owned(copy, &std::free);
    return copy == nullptr ? std::string() : std::string(copy);
}

std::string eventText(const char* field) { return takeText(event_text(field)); }

// The event types' codes, as module_api.js numbers them.
enum EventCode { no_event = 0, press_event = 1, button_event = 2, key_event = 3, exercise_event = 4 };

// An unknown name gives nothing, which makes take() skip the event instead of pressing a wrong
// button.
std::optional<WindowButton> buttonNamed(const std::string& name) {
    if (name == "question") return WindowButton::question;
    if (name == "stop") return WindowButton::stop;
    if (name == "speaker") return WindowButton::speaker;
    if (name == "quit") return WindowButton::quit;
    return std::nullopt;
}

}  // namespace

void BrowserPage::setTitle(const std::string& utf8) { page_set_title(utf8.c_str()); }
void BrowserPage::setCaption(const std::string& label, const std::string& utf8) {
    page_set_caption(label.c_str(), utf8.c_str());
}
void BrowserPage::setButtonVisible(PageButton button, bool visible) {
    page_set_button_visible(pageButtonName(button), visible ? 1 : 0);
}
void BrowserPage::setButtonEnabled(PageButton button, bool enabled) {
    page_set_button_enabled(pageButtonName(button), enabled ? 1 : 0);
}
void BrowserPage::setHighlight(bool visible, int left, int top, int width, int height) {
    page_set_highlight(visible ? 1 : 0, left, top, width, height);
}
void BrowserPage::setFocusFrame(int cell) { page_set_focus_frame(cell); }
void BrowserPage::setCellsAsked(const std::array<bool, board_cells>& asked) {
    // A bool array is turned into explicit 0 and 1 bytes because the JavaScript side reads one
    // HEAPU8 element per cell.
    std::array<unsigned char, board_cells> bytes{};
    for (int i = 0; i < board_cells; ++i) bytes[i] = asked[i] ? 1 : 0;
    page_set_cells_asked(bytes.data(), board_cells);
}
void BrowserPage::setBeatLight(int cell, int tick) { page_set_beat_light(cell, tick); }
void BrowserPage::announce(const std::string& utf8) { page_announce(utf8.c_str()); }
void BrowserPage::showError(const std::string& utf8) { page_show_error(utf8.c_str()); }
void BrowserPage::closeWindow() { page_close_window(); }
std::string BrowserPage::storeResultLine(const std::string& bytes) {
    // Passed with its length and not as a C string: the bytes are in the results file's encoding,
    // so they must not be decoded as UTF-8 on the way.
    return takeText(page_store_result_line(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size())));
}

std::optional<PageEvent> BrowserEvents::take() {
    // An event the core cannot read (an unknown type or button) is skipped.
    for (;;) {
        const int code = events_take();
        if (code == no_event) return std::nullopt;
        PageEvent event;
        switch (code) {
            case press_event:
                event.type = PageEvent::Type::press;
                // JavaScript numbers are doubles; the cast drops the fraction, so 12.7 becomes
                // pixel 12.
                event.x = static_cast<int>(event_number("x"));
                event.y = static_cast<int>(event_number("y"));
                return event;
            case button_event:
                if (const std::optional<WindowButton> button = buttonNamed(eventText("button"))) {
                    event.type = PageEvent::Type::button;
                    event.button = *button;
                    return event;
                }
                // Leaves the switch but not the loop, so the next event is tried. Returning
                // nothing here would tell the caller that the queue is empty while events still
                // wait in it.
                break;
            case key_event:
                event.type = PageEvent::Type::key;
                event.key = eventText("key");
                event.control = event_flag("control") != 0;
                event.shift = event_flag("shift") != 0;
                event.alt = event_flag("alt") != 0;
                event.repeat = event_flag("repeat") != 0;
                return event;
            case exercise_event:
                event.type = PageEvent::Type::exercise;
                event.text = eventText("text");
                event.name = eventText("name");
                return event;
            default: break;
        }
    }
}

void BrowserEvents::wait(std::optional<TimelinePoint> until) {
    double timeout_ms = -1;  // none: until an event comes
    if (until) {
        const auto left = std::chrono::duration<double, std::milli>(*until - clock_.timelineNow());
        // A deadline already past must become 0, since a negative timeout means no limit: 3 ms
        // late gives -3, which is sent as 0 and not as an endless wait.
        timeout_ms = left.count() > 0 ? left.count() : 0;
    }
    events_wait(timeout_ms);
}

}  // namespace battues::web
