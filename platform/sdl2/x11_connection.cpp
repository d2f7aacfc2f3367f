// Xlib's handler for a broken connection.
#include "sdl2/x11_connection.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace platform::sdl2 {
namespace {

bool lost = false;
pid_t owner = 0;

int reportLoss(Display* display) {
    lost = true;
    // A message box's child process inherits the handler; its own
    // connection's loss is the parent's to report.
    if (getpid() == owner)
        std::fprintf(stderr, "platform: lost the display: the X connection to %s was broken\n",
                     DisplayString(display));
    // Xlib exits with code 1 once this returns.
    return 0;
}

}  // namespace

void handleLostX11Connection() {
    owner = getpid();
    XSetIOErrorHandler(reportLoss);
}

bool x11ConnectionLost() {
    return lost;
}

}  // namespace platform::sdl2
