// Xlib's handler for a broken connection.
#include "sdl2/x11/x11_connection.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <string>

#include "core/error_line.h"
#include "sdl2/message_box_child.h"
#include "sdl2/x11/x11_errors.h"

namespace platform::sdl2 {
namespace {

bool lost = false;
pid_t owner = 0;

int reportLoss(Display* display) {
    lost = true;
    // A message box's child process inherits the handler; its own
    // connection's loss is the parent's to report, and the trace it shares
    // with the parent is the parent's to finish.
    if (getpid() != owner || inMessageBoxChild()) _exit(code(ExitCode::DisplayLost));
    // Nothing may tear SDL down against the dead connection.
    exitWithErrorAtOnce(ExitCode::DisplayLost,
                        std::string("lost the display: the X connection to ") +
                            DisplayString(display) + " was broken");
}

bool toleranceInstalled = false;

}  // namespace

void tolerateEventsSentToGoneWindows() {
    // A second call would make the handler hand errors on to itself.
    if (toleranceInstalled) return;
    toleranceInstalled = true;
    // The layer's own handler decides every error (x11_errors.h).
    installX11ErrorHandler();
}

void handleLostX11Connection() {
    owner = getpid();
    XSetIOErrorHandler(reportLoss);
}

bool x11ConnectionLost() {
    return lost;
}

}  // namespace platform::sdl2
