/*
 * Reads the window manager's state for the window from the server and, where needed, asks for a
 * change to it. Both public functions first get the X11 handles from SDL and then a fresh reading
 * of the property, so nothing is cached between calls. Leaving full screen only sends a request:
 * the state changes when the window manager acts on it, not by the time the call returns.
 */
#include "sdl2/x11/x11_window_state.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::sdl2 {

namespace {

struct NetState {
    bool vertical = false;
    bool horizontal = false;
    bool fullscreen = false;
};

bool x11Of(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// All flags stay false when the property is absent or cannot be read, so callers take that as a
// plain window.
NetState netStateOf(Display* display, ::Window window) {
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    NetState net;
    // A window gone meanwhile answers with an error the layer forgives,
    // and no property.
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) != Success ||
        !data)
        return net;
    // Xlib hands over 32-bit items as longs, the size of an Atom, so the array can be read as
    // Atoms even where a long has 64 bits.
    if (type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            net.vertical |= atoms[i] == vertical;
            net.horizontal |= atoms[i] == horizontal;
            net.fullscreen |= atoms[i] == fullscreen;
        }
    }
    XFree(data);
    return net;
}

}  // namespace

bool x11ShowsMaximized(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11Of(window, info)) return false;
    const NetState net = netStateOf(info.info.x11.display, info.info.x11.window);
    // Vertical alone gives false, as for a window stretched in one direction; full screen alone
    // gives true.
    return (net.vertical && net.horizontal) || net.fullscreen;
}

void x11LeaveFullScreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11Of(window, info)) return;
    Display* display = info.info.x11.display;
    if (!netStateOf(display, info.info.x11.window).fullscreen) return;
    // The request of the _NET_WM_STATE
    // message: remove (0) the one state, from a normal application (1).
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 0;
    event.xclient.data.l[1] =
        static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 1;
    // Sent to the root window with these masks, the message reaches the window manager, which
    // holds the redirect there, rather than the program's own window.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

}  // namespace platform::sdl2
