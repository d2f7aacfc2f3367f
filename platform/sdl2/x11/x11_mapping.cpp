/*
 * Maps the SDL window with Xlib and watches the connection until its MapNotify arrives or the time
 * runs out. Either way a MapNotify is at the head of Xlib's queue on return, a real one or one
 * made up here. It has to run before SDL shows the window, since SDL's own wait then consumes that
 * event.
 */
#include "sdl2/x11/x11_mapping.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace platform::sdl2 {
namespace {

constexpr std::chrono::milliseconds kAskAgain{1000};
constexpr std::chrono::milliseconds kLimit{5000};

Bool isMapNotifyOf(Display*, XEvent* event, XPointer window) {
    return event->type == MapNotify &&
           event->xmap.window == *reinterpret_cast<const ::Window*>(window);
}

}  // namespace

void x11MapWithoutWaitingForEver(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    ::Window xid = info.info.x11.window;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, xid, &attributes) || attributes.map_state != IsUnmapped)
        return;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto asked = start;
    XMapRaised(display, xid);
    XEvent event;
    for (;;) {
        // Takes the event out of the queue when it matches, hence the putting back; when none
        // does, it flushes the output, which sends the map request.
        if (XCheckIfEvent(display, &event, isMapNotifyOf, reinterpret_cast<XPointer>(&xid))) {
            XPutBackEvent(display, &event);
            return;
        }
        const auto now = Clock::now();
        if (now - start >= kLimit) break;
        if (now - asked >= kAskAgain) {
            XMapRaised(display, xid);
            asked = now;
        }
        pollfd ready{ConnectionNumber(display), POLLIN, 0};
        // Wakes at least every 100 ms, so that the repeats, at about 1, 2, 3 and 4 s, and the
        // limit come due on a silent connection too.
        poll(&ready, 1, 100);
    }
    // Never mapped: SDL is given the notice it would wait for, so that it
    // goes on with a window the manager may still map later.
    event = XEvent{};
    event.xmap.type = MapNotify;
    event.xmap.send_event = True;
    event.xmap.display = display;
    event.xmap.event = xid;
    event.xmap.window = xid;
    XPutBackEvent(display, &event);
}

}  // namespace platform::sdl2
