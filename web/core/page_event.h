#pragma once
// What the page posts to the core (module.battuesPost): a press, a button, a key, or a
// teacher's exercise file; and where the core takes them from.

#include <optional>
#include <string>

#include "common/clock.h"
#include "exercise/window_keys.h"

namespace battues::web {

struct PageEvent {
    enum class Type {
        press,     // x, y in the window's pixels
        button,    // button
        key,       // key and its modifiers
        exercise,  // text (UTF-8) and name of a teacher's exercise file
    };
    Type type = Type::press;
    int x = 0;
    int y = 0;
    WindowButton button = WindowButton::question;
    std::string key;  // the core's key name (window_keys.h); empty for a key it does not name
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool repeat = false;
    std::string text;
    std::string name;
};

class EventSource {
public:
    virtual ~EventSource() = default;
    // The oldest event posted and not yet taken, if any; never waits.
    virtual std::optional<PageEvent> take() = 0;
    // Waits until an event is posted or, when given, the timeline reaches `until`; the page
    // runs meanwhile (in the browser the core gives control back to it).
    virtual void wait(std::optional<TimelinePoint> until) = 0;
};

}  // namespace battues::web
