// The window's frame and place on an X11 desktop, which SDL 2.26 reports
// only once the window is mapped, and under some window managers wrongly.
//
// The frame is what the manager puts in _NET_FRAME_EXTENTS. A window not
// yet mapped has none: where the manager offers it
// (_NET_REQUEST_FRAME_EXTENTS), it is asked what the frame will be, and
// the answer is waited for up to half a second.
//
// Positions are the client area's own, on the root window. Asked for the
// usual way (north-west gravity), a position is the frame's corner when a
// window is mapped and, for a window already mapped, the frame's under
// openbox but the client area's under evilwm; with static gravity, which
// the window is given here, it is the client area's everywhere but at
// evilwm's first placement, so the place is checked once the window is
// mapped and asked for again where it differs.
#pragma once

#include <optional>

#include "sdl2/sdl2_placement.h"

struct SDL_Window;

namespace platform::sdl2 {

// Nothing for a window not on X11, or one whose frame nobody tells. With
// `ask`, a window not yet mapped has the manager asked (the one wait).
std::optional<FrameExtents> x11FrameExtents(SDL_Window* window, bool ask);

// Makes positions asked for the client area's own.
void x11UseStaticGravity(SDL_Window* window);

// Where the client area is; nothing for a window not on X11.
std::optional<ScreenPoint> x11ClientPosition(SDL_Window* window);

// Asks for the client area at `at`.
void x11MoveClient(SDL_Window* window, ScreenPoint at);

}  // namespace platform::sdl2
