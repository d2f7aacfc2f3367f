/*
 * Shows a plain coloured rectangle on top of an X display, over its own connection, for as long as
 * the object lives.
 */
#include "x11_cover.h"

#include <X11/Xlib.h>

namespace window_test {

CoveringWindow::CoveringWindow(const std::string& display, int x, int y, int width, int height,
                               std::uint32_t colour) {
    display_ = XOpenDisplay(display.c_str());
    if (!display_) return;
    XSetWindowAttributes attributes{};
    // Keeps the window manager from framing or placing the window, so the given position holds.
    attributes.override_redirect = True;
    attributes.background_pixel = colour;
    window_ =
        XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window_);
    // Without this the requests could still sit in Xlib's buffer when the constructor returns.
    XSync(display_, False);
}

CoveringWindow::~CoveringWindow() {
    if (!display_) return;
    if (window_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

}  // namespace window_test
