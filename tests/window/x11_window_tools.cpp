/*
 * Both functions get the X11 details of an SDL window through x11Info, then use plain Xlib: one
 * draws over a second connection, the other syncs SDL's own.
 */
#include "x11_window_tools.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace window_test {
namespace {

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    // SDL checks this version before it fills the rest, so it must be set first.
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

bool fillWindowBehindSdl(SDL_Window* window, const std::string& display, std::uint32_t colour) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info)) return false;
    Display* other = XOpenDisplay(display.c_str());
    if (!other) return false;
    GC gc = XCreateGC(other, info.info.x11.window, 0, nullptr);
    XSetForeground(other, gc, colour);
    XFillRectangle(other, info.info.x11.window, gc, 0, 0, 8192, 8192);
    XFreeGC(other, gc);
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}

void waitForXServer(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (x11Info(window, info)) XSync(info.info.x11.display, False);
}

}  // namespace window_test
