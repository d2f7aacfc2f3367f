/*
 * Reads the window's _NET_WM_STATE list straight from the X server and reports whether it names
 * both maximized directions or fullscreen.
 */
#include "sdl2/x11_window_state.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::sdl2 {

bool x11ShowsMaximized(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills in the rest, so it has to be set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A window gone meanwhile answers with an error the layer forgives,
    // and no property.
    if (XGetWindowProperty(display, info.info.x11.window, state, 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) != Success ||
        !data)
        return false;
    bool isVertical = false;
    bool isHorizontal = false;
    bool isFullscreen = false;
    // Xlib hands back format 32 items as C longs, eight bytes each on 64-bit Linux, which is why
    // the data is read as Atom and not as a 32-bit type.
    if (type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            isVertical |= atoms[i] == vertical;
            isHorizontal |= atoms[i] == horizontal;
            isFullscreen |= atoms[i] == fullscreen;
        }
    }
    XFree(data);
    // One direction is not enough: a window stretched only vertically gives false, while
    // fullscreen counts by itself.
    return (isVertical && isHorizontal) || isFullscreen;
}

}  // namespace platform::sdl2
