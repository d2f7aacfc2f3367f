// Reading the frame and moving the window with Xlib, on SDL's window.
#include "sdl2/x11/x11_frame.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

#include "sdl2/x11/x11_window_of.h"

namespace platform::sdl2 {
namespace {

using namespace std::chrono_literals;

// Upper bound on how long x11FrameExtents blocks its caller; at 10 ms a turn that is some 50 reads
// at most.
constexpr std::chrono::milliseconds kFrameAnswerLimit = 500ms;

// Reads _NET_FRAME_EXTENTS as it stands, without asking anyone to set it. Empty when the property
// is absent or is not exactly four 32-bit cardinals.
std::optional<FrameExtents> extentsOf(const X11Window& x11) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A missing property still counts as Success, with null data, so both have to be tested.
    if (XGetWindowProperty(x11.display, x11.window,
                           XInternAtom(x11.display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
        !data)
        return std::nullopt;
    std::optional<FrameExtents> extents;
    if (type == XA_CARDINAL && format == 32 && count == 4) {
        // Xlib hands 32-bit items over in longs, whatever a long's size.
        const long* sides = reinterpret_cast<const long*>(data);
        // The property's order is left, right, top, bottom, and the values are handed to
        // FrameExtents by position.
        extents = FrameExtents{static_cast<int>(sides[0]), static_cast<int>(sides[1]),
                               static_cast<int>(sides[2]), static_cast<int>(sides[3])};
    }
    XFree(data);
    return extents;
}

// Whether the window manager lists `name` in _NET_SUPPORTED.
bool managerSupports(Display* display, const char* name) {
    const Atom wanted = XInternAtom(display, name, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit items, so at most 4096 atoms are read; a name listed after
    // those counts as unsupported.
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                           &type, &format, &count, &after, &data) != Success ||
        !data)
        return false;
    bool found = false;
    if (type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    XFree(data);
    return found;
}

// A failed query counts as mapped, which keeps x11FrameExtents from asking and waiting.
bool unmapped(const X11Window& x11) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(x11.display, x11.window, &attributes) &&
           attributes.map_state == IsUnmapped;
}

}  // namespace

// A frame already told is returned at once. Otherwise, with `ask`, the window manager is requested
// to estimate one and the property is polled until it appears or the limit passes. Mapped windows
// and managers that do not list the request are left out, since the wait could then run its full
// length for nothing.
std::optional<FrameExtents> x11FrameExtents(SDL_Window* window, bool ask) {
    const auto x11 = x11Of(window);
    if (!x11) return std::nullopt;
    if (auto known = extentsOf(*x11)) return known;
    if (!ask || !unmapped(*x11) || !managerSupports(x11->display, "_NET_REQUEST_FRAME_EXTENTS"))
        return std::nullopt;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = x11->window;
    request.xclient.message_type = XInternAtom(x11->display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // Sent to the root window with these masks, the message reaches the window manager, which is
    // the client that selects them there.
    XSendEvent(x11->display, DefaultRootWindow(x11->display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    // Sends the request off before the first sleep, so the manager can work on it meanwhile.
    XFlush(x11->display);
    const auto end = std::chrono::steady_clock::now() + kFrameAnswerLimit;
    do {
        std::this_thread::sleep_for(10ms);
        if (auto answered = extentsOf(*x11)) return answered;
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

// Under static gravity a requested position means the client area's own corner, not the frame's,
// which is how x11MoveClient's coordinates are meant.
void x11UseStaticGravity(SDL_Window* window) {
    const auto x11 = x11Of(window);
    if (!x11) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    long supplied = 0;
    // SDL's own hints (the position it was made at, its sizes) stay.
    XGetWMNormalHints(x11->display, x11->window, hints, &supplied);
    // Added to the flags just read, because XSetWMNormalHints replaces the whole property.
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(x11->display, x11->window, hints);
    XFree(hints);
    XFlush(x11->display);
}

// Asks the server where the client area's corner lies on the root window, whatever frame windows
// lie between. A frame at 100,100 with 4 pixels on the left and 24 on top gives 104,124.
std::optional<ScreenPoint> x11ClientPosition(SDL_Window* window) {
    const auto x11 = x11Of(window);
    if (!x11) return std::nullopt;
    int x = 0;
    int y = 0;
    ::Window child = None;
    if (!XTranslateCoordinates(x11->display, x11->window, DefaultRootWindow(x11->display), 0, 0, &x,
                               &y, &child))
        return std::nullopt;
    return ScreenPoint{x, y};
}

// Only a request: the window manager may change or delay it, so x11ClientPosition can still give
// the old place straight afterwards.
void x11MoveClient(SDL_Window* window, ScreenPoint at) {
    const auto x11 = x11Of(window);
    if (!x11) return;
    XMoveWindow(x11->display, x11->window, at.x, at.y);
    XFlush(x11->display);
}

}  // namespace platform::sdl2
