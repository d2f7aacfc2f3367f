// The window's state as the window manager keeps it in _NET_WM_STATE,
// where SDL 2.26 reads it too narrowly.
//
// SDL counts a window as maximised only while both of
// _NET_WM_STATE_MAXIMIZED_VERT and _HORZ are set. A window manager may set
// _NET_WM_STATE_FULLSCREEN instead, or as well, on a maximised window that
// fills the screen (evilwm does); SDL then reports the window restored. The
// layer never asks for a full screen itself, so a full-screen window is one
// the manager maximised.
#pragma once

struct SDL_Window;

namespace platform::sdl2 {

// True when the window manager shows the window maximised or full-screen;
// false otherwise and for a window not on X11.
bool x11ShowsMaximized(SDL_Window* window);

// Asks the window manager to take back a full screen it gave the window,
// as restoring a maximised window must; nothing for a window without one.
void x11LeaveFullScreen(SDL_Window* window);

}  // namespace platform::sdl2
