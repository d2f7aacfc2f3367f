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

template <typename Request>
bool onGoneWindow(const std::string& name, Request request) {
    Display* display = XOpenDisplay(name.c_str());
    if (!display) return false;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, window);
    request(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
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

bool sendEventToGoneWindow(const std::string& display) {
    return onGoneWindow(display, [](Display* connection, Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.format = 8;
        XSendEvent(connection, window, False, NoEventMask, &event);
    });
}

bool mapGoneWindow(const std::string& display) {
    return onGoneWindow(display,
                        [](Display* connection, Window window) { XMapWindow(connection, window); });
}

}  // namespace window_test
