// Noticing that the X server has gone away.
//
// Xlib's answer to a broken connection is to print its own message and
// exit the process from inside whichever call noticed it, so the layer
// would never close its trace or say what happened. Once a window exists,
// its connection is watched: the loss is recorded, Xlib is let return, and
// every later call on the dead connection does nothing. A waiting
// SDL_WaitEvent is woken with an event of the given type so that the loss
// is reported at once. Only the X11 driver is watched; before the first
// window Xlib's own handling (one line, exit code 1) stays in force.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Window;

namespace platform::sdl2 {

// Starts watching the X connection behind `window`; does nothing when the
// window is not on X11.
void watchX11Connection(SDL_Window* window, std::uint32_t wakeEventType);

// What happened to the connection, or nothing while it is alive.
std::optional<std::string> lostX11Connection();

}  // namespace platform::sdl2
