// The desktop-window backend: the layer's window as a real window on the
// desktop, through SDL2 (X11, or Wayland where WAYLAND_DISPLAY is set).
//
// It shows each presented frame, turns what the user and the window
// manager do into the layer's events, runs timers on the real clock
// (waiting in SDL_WaitEventTimeout, so an idle program sleeps), shows
// message boxes on the display and reports a lost display connection. On
// X11 it also stores the caption and the icon where X tools read them
// (x11_properties.h). A window it cannot create or show ends the run (exit
// code 4). Scripted user actions are requests to the window manager, whose
// outcome arrives as events later; on Wayland, which never confirms a
// minimise, that request is taken as done. The window, zoomed or not, is
// kept within the screen's work area, and a zoom that the screen has no room
// for is refused (sdl2_placement.h); each change of zoom is a line on
// standard error and in the trace. One top-level window; OpenGL
// only where SDL needs it to show frames (Wayland), no high-DPI scaling, no
// clipboard, no cursors of the program's own.
#pragma once

#include <memory>
#include <string>

#include "backend/backend.h"

namespace platform {

// Null, with `error` one line (such as "no display reachable (DISPLAY is
// not set)"), when no display can be opened.
std::unique_ptr<Backend> createSdl2Backend(std::string& error);

}  // namespace platform
