// Mapping the window so that showing it never waits for ever.
//
// SDL 2.26 maps a window and then waits, with no limit, for its MapNotify.
// A window manager that starts up at the same moment can take the map
// request over and drop it (openbox does): the window stays unmapped and
// the program would wait for good. The window is mapped here first: the
// request is made again every second until the window is mapped, and after
// 5 s the wait ends regardless, so that SDL then finds the window mapped
// and waits for nothing. The MapNotify itself is left where it was, for
// SDL's own handling.
#pragma once

struct SDL_Window;

namespace platform::sdl2 {

// Nothing for a window not on X11 or one already mapped.
void x11MapWithoutWaitingForEver(SDL_Window* window);

}  // namespace platform::sdl2
