// Asks an X window to close as a window manager does for its close button or Alt+F4: a
// WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, sent to the window itself.
// Usage: close_window_request WINDOW_ID (decimal, or hexadecimal with 0x).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

enum ExitCode { sent = 0, failed = 1, usage = 2 };

bool takesDeleteWindow(Display* display, Window window, Atom delete_window) {
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count)) return false;
    bool takes = false;
    for (int i = 0; i < count; ++i) takes = takes || protocols[i] == delete_window;
    XFree(protocols);
    return takes;
}

}  // namespace

int main(int argc, char* argv[]) {
    char* end = nullptr;
    const unsigned long id = argc == 2 ? std::strtoul(argv[1], &end, 0) : 0;
    if (argc != 2 || *end != '\0' || id == 0) {
        std::fprintf(stderr, "usage: close_window_request WINDOW_ID\n");
        return usage;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "close_window_request: cannot open the display\n");
        return failed;
    }
    const Window window = id;
    const Atom wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // A window that does not ask for the message would be destroyed by a window manager instead.
    if (!takesDeleteWindow(display, window, wm_delete_window)) {
        std::fprintf(stderr, "close_window_request: window %lu does not take WM_DELETE_WINDOW\n", id);
        XCloseDisplay(display);
        return failed;
    }
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = wm_protocols;
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(wm_delete_window);
    message.xclient.data.l[1] = CurrentTime;
    const ExitCode status = XSendEvent(display, window, False, NoEventMask, &message) ? sent : failed;
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
