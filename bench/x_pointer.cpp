/*
 * Drives the pointer with fake XTest events and looks up windows by title and size, all over one
 * display connection that the object holds from construction to destruction. A position from
 * findWindow is in root coordinates, so a caller can add an offset inside the window and pass the
 * sum to clickAt.
 */
#include "bench/x_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "bench/monitor_capture.h"

namespace battues::bench {

namespace {
constexpr unsigned left_button = 1;
// XTest takes -1 as the screen the pointer is already on.
constexpr int current_screen = -1;
// xdotool's own pause between a click's press and its release.
constexpr auto press_to_release = std::chrono::milliseconds(12);
// Time for the toolkit to see the pointer over the button before it is pressed.
constexpr auto hover_settle = std::chrono::milliseconds(60);
}  // namespace

XPointer::XPointer() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) throw std::runtime_error("cannot open the X display (is DISPLAY set?)");
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor))
        throw std::runtime_error("the X server has no XTest extension");
}

XPointer::~XPointer() {
    if (display_) XCloseDisplay(display_);
}

ClickInstants XPointer::clickAt(int x, int y) {
    XTestFakeMotionEvent(display_, current_screen, x, y, CurrentTime);
    // Without this the motion could sit in Xlib's output buffer during the sleep, and the hover
    // time would pass before the pointer moved.
    XSync(display_, False);
    std::this_thread::sleep_for(hover_settle);
    ClickInstants instants;
    // XSync returns once the server has handled the fake event: the instant is taken right then.
    XTestFakeButtonEvent(display_, left_button, True, CurrentTime);
    XSync(display_, False);
    instants.press_ns = steadyNowNs();
    std::this_thread::sleep_for(press_to_release);
    XTestFakeButtonEvent(display_, left_button, False, CurrentTime);
    // Sent and waited for like the press, so release_ns - press_ns is at least the 12 ms pause
    // plus this round trip.
    XSync(display_, False);
    instants.release_ns = steadyNowNs();
    return instants;
}

std::optional<ScreenPoint> XPointer::findWindow(const std::string& title, int width, int height) {
    Window root = DefaultRootWindow(display_), parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<ScreenPoint> found;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return found;
    // XQueryTree lists children from bottom to top, so among several matches the lowest in the
    // stack wins.
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
        if (attributes.map_state != IsViewable || attributes.width != width || attributes.height != height)
            continue;
        char* name = nullptr;
        if (XFetchName(display_, children[i], &name) && name) {
            if (title == name) found = ScreenPoint{attributes.x, attributes.y};
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

}  // namespace battues::bench
