/*
 * Draws chosen X errors over a connection of its own and records the request codes that reach its
 * handler. Each drawing method ends in XSync, so its error has been delivered on return. The
 * handler is process-wide: one installed later takes the errors instead.
 */
#include "x11_requests.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace window_test {
namespace {

std::vector<int> recorded;

int recordError(Display*, XErrorEvent* error) {
    recorded.push_back(error->request_code);
    return 0;
}

// The id stays usable in requests after the server drops the window, which is what draws
// BadWindow.
Window goneWindow(Display* display) {
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, window);
    return window;
}

}  // namespace

const int kSendEventRequest = X_SendEvent;
const int kMapWindowRequest = X_MapWindow;

void recordXErrors() {
    XSetErrorHandler(recordError);
}

const std::vector<int>& recordedXErrors() {
    return recorded;
}

// Null if the connection fails; the request methods use it unchecked.
TestConnection::TestConnection(const std::string& display)
    : display_(XOpenDisplay(display.c_str())) {}

TestConnection::~TestConnection() {
    if (display_) XCloseDisplay(display_);
}

void TestConnection::sendEventToGoneWindow() {
    const Window window = goneWindow(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 8;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void TestConnection::mapGoneWindow() {
    XMapWindow(display_, goneWindow(display_));
    XSync(display_, False);
}

void TestConnection::focusUnmappedWindow() {
    const Window window =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    // Never mapped, the window is not viewable, so this draws BadMatch.
    XSetInputFocus(display_, window, RevertToNone, CurrentTime);
    XSync(display_, False);
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

void TestConnection::createEmptyWindow() {
    // Width 0 draws BadValue on request 1, CreateWindow.
    XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 0, 10, 0, 0, 0);
    XSync(display_, False);
}

}  // namespace window_test
