// The layer's X error handler (see x11_errors.h).
#include "sdl2/x11/x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <string>

#include "core/error_line.h"
#include "sdl2/message_box_child.h"

namespace platform::sdl2 {
namespace {

::Window watched = 0;
// Set by either route, an error in decide or a DestroyNotify in noteX11WindowEvent, and kept until
// the next watchX11Window call.
bool watchedGone = false;
bool installed = false;

// Indexed by the core protocol's error codes, 0 to 17. A code beyond the table, such as an
// extension's, gives null, and decide prints the number instead.
const char* errorName(int code) {
    static const char* const names[] = {
        "Success",   "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",
        "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
        "BadColor",  "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation"};
    return code >= 0 && code < static_cast<int>(sizeof names / sizeof *names) ? names[code]
                                                                              : nullptr;
}

bool focusRace(const XErrorEvent& error) {
    return error.request_code == X_SetInputFocus &&
           (error.error_code == BadMatch || error.error_code == BadWindow);
}

bool goneWindow(const XErrorEvent& error) {
    return error.error_code == BadWindow || error.error_code == BadDrawable;
}

// The order of the tests matters: a focus race is forgiven even in the message box's child, while
// a gone window is forgiven only in the parent. Returning lets Xlib carry on after the failed
// request.
int decide(Display*, XErrorEvent* error) {
    if (focusRace(*error)) return 0;
    if (inMessageBoxChild()) _exit(code(ExitCode::DisplayLost));
    if (goneWindow(*error)) {
        if (watched != 0 && error->resourceid == watched) watchedGone = true;
        return 0;
    }
    const char* name = errorName(error->error_code);
    // An error code of 11 on request 1, minor 0, ends the line with "BadAlloc on request 1.0".
    exitWithErrorAtOnce(
        ExitCode::DisplayLost,
        "the X server refused a request the window needs: " +
            (name ? std::string(name) : "error " + std::to_string(error->error_code)) +
            " on request " + std::to_string(error->request_code) + "." +
            std::to_string(error->minor_code));
}

}  // namespace

void installX11ErrorHandler() {
    // Once SDL has put its own handler in front, a second XSetErrorHandler would push that one out
    // of the chain.
    if (installed) return;
    installed = true;
    XSetErrorHandler(decide);
}

void watchX11Window(SDL_Window* window) {
    // Cleared first, so a null window, or one that is not on X11, leaves nothing watched.
    watched = 0;
    watchedGone = false;
    if (!window) return;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version from the struct and fails if it is not filled in.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        watched = info.info.x11.window;
    // The window's DestroyNotify comes to SDL, which passes on the X events
    // it gets only when asked to.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool watchedX11WindowGone() {
    return watchedGone;
}

void noteX11WindowEvent(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || watched == 0) return;
    const SDL_SysWMmsg& message = *event.syswm.msg;
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = message.msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watched) watchedGone = true;
}

}  // namespace platform::sdl2
