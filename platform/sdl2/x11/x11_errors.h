// The layer's own handler for the X server's protocol errors, which
// decides every one of them; Xlib's default would end the process with
// exit() from inside Xlib, and the exit handlers would then tear SDL down
// against a server in an unknown state (SDL's window teardown can wait for
// an event that never comes).
//
// The ordinary races of a window system are forgiven: focus given to a
// window not yet viewable (a window manager starting up beside the
// program), and requests on a window that is going or gone (BadWindow,
// BadDrawable), such as the event SDL sends itself to wake its wait. When
// the window that is gone is the program's own, destroyed from outside
// (`xdotool windowclose`), the backend hears of it, from the error or from
// the window's DestroyNotify, and closes the window as a close request
// does; the window is then left to the process's end rather than destroyed
// again. Any other error means the layer cannot carry on: one line, the
// trace and the recording finished, exit code 1, and the process leaves
// with _exit.
//
// In the message box's child process every error but a focus race ends
// the child at once with _exit: the box is the parent's, and the parent
// carries on.
#pragma once

#include <cstdint>

union SDL_Event;
struct SDL_Window;

namespace platform::sdl2 {

// Installs the handler, for every X connection of the process. It must
// come before SDL's X11 driver starts: SDL keeps the handler it finds and
// calls it from its own while it runs.
void installX11ErrorHandler();

// The program's window, whose destruction from outside the handler
// watches for; null forgets it (before the layer destroys it itself).
void watchX11Window(SDL_Window* window);
// True once the watched window was found destroyed by someone else.
bool watchedX11WindowGone();
// Notes the window's destruction when `event` (an SDL_SYSWMEVENT) says so.
void noteX11WindowEvent(const SDL_Event& event);

}  // namespace platform::sdl2
