#pragma once
// Presses the mouse button through the X server's XTest extension, as xdotool does, and tells
// on the steady clock when the server took the press and the release.

#include <cstdint>
#include <optional>
#include <string>

struct _XDisplay;

namespace battues::bench {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

struct ClickInstants {
    std::int64_t press_ns = 0;    // the button went down (steady clock)
    std::int64_t release_ns = 0;  // the button came up: where a push button acts
};

class XPointer {
public:
    // Opens $DISPLAY; throws std::runtime_error without it or without XTest.
    XPointer();
    ~XPointer();
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    // Moves the pointer to screen position (x, y), lets the toolkit see the hover, then clicks
    // the left button with xdotool's 12 ms between press and release.
    ClickInstants clickAt(int x, int y);

    // The top-left corner of a viewable top-level window named `title` of the given size, or
    // nothing (the program's windows are the root's own children under Xvfb, with no window
    // manager).
    std::optional<ScreenPoint> findWindow(const std::string& title, int width, int height);

private:
    _XDisplay* display_ = nullptr;
};

}  // namespace battues::bench
