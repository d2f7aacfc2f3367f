// Properties of the X window that SDL 2.26 leaves in a form some X tools
// cannot read, or does not set as the layer needs.
//
// SDL stores the title as WM_NAME in the locale's own encoding, typed with
// the name of that encoding ("UTF-8" in the layer's locale), which no
// ICCCM reader converts: `xdotool search --name` then finds nothing. It is
// stored again here as ICCCM's STRING (Latin-1) where every character has
// a Latin-1 form, and as UTF8_STRING otherwise, in WM_NAME and
// WM_ICON_NAME alike; SDL's _NET_WM_NAME, in UTF-8, stays. SDL's icon has
// one size; _NET_WM_ICON is set here with all of the sizes given, for the
// window manager to take the one it shows.
#pragma once

#include <string>
#include <vector>

#include "backend/backend.h"

struct SDL_Window;

namespace platform::sdl2 {

// `title` is UTF-8. Nothing happens for a window not on X11.
void setX11Title(SDL_Window* window, const std::string& title);
void setX11Icon(SDL_Window* window, const std::vector<IconImage>& sizes);

// The scale the desktop declares for its text and drawings: its Xft.dpi
// resource over 96, in whole steps (1 where it declares none, or the window
// is not on X11).
int x11DesktopScale(SDL_Window* window);

}  // namespace platform::sdl2
