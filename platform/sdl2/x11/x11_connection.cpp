// Xlib's handler for a broken connection.
#include "sdl2/x11/x11_connection.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <string>

#include "core/error_line.h"

namespace platform::sdl2 {
namespace {

bool lost = false;
pid_t owner = 0;

int reportLoss(Display* display) {
    lost = true;
    // A message box's child process inherits the handler; its own
    // connection's loss is the parent's to report, and the trace it shares
    // with the parent is the parent's to finish.
    if (getpid() != owner) _exit(code(ExitCode::DisplayLost));
    exitWithError(ExitCode::DisplayLost, std::string("lost the display: the X connection to ") +
                         DisplayString(display) + " was broken");
}

int (*replacedErrorHandler)(Display*, XErrorEvent*) = nullptr;
bool toleranceInstalled = false;

int tolerateGoneWindow(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return replacedErrorHandler ? replacedErrorHandler(display, error) : 0;
}

}  // namespace

void tolerateEventsSentToGoneWindows() {
    // A second call would make the handler hand errors on to itself.
    if (toleranceInstalled) return;
    toleranceInstalled = true;
    replacedErrorHandler = XSetErrorHandler(tolerateGoneWindow);
}

void handleLostX11Connection() {
    owner = getpid();
    XSetIOErrorHandler(reportLoss);
}

bool x11ConnectionLost() {
    return lost;
}

}  // namespace platform::sdl2
