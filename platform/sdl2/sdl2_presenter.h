// Putting the layer's client-area pixels on the window.
//
// A frame (0x00RRGGBB rows) is copied straight from the framebuffer into
// SDL's window surface, which on X11 is a shared-memory image, and pushed
// to the screen: one copy, the least SDL's surface allows. The surface
// keeps the frame, so when the window system has lost what was on screen
// it is pushed again at once, before the program gets round to painting
// anew; a surface SDL has made anew since (after a resize) holds nothing
// of ours, and then the paint that follows shows the frame. When the
// window's real size differs from the frame's for a moment (a resize the
// layer has not heard of yet), only the part both share is drawn. A
// window SDL gives no surface for, or whose surface cannot be put on the
// screen, ends the run with one line and exit code 4: a blank window is
// never taken for a shown one. No scaling, no partial updates, no vertical
// sync.
#pragma once

#include <cstddef>

#include "raster/canvas.h"

struct SDL_Window;

namespace platform::sdl2 {

// The exit code of a window that cannot be created or shown (README's
// table).
constexpr int kCannotShow = 4;

class Presenter {
  public:
    void present(SDL_Window* window, raster::Canvas frame);
    // Shows the last frame again; nothing before the first.
    void presentAgain(SDL_Window* window);

  private:
    // The surface the last frame went into, and its size then.
    const void* shownOn_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    // The most pixels a surface has had since memory was last given back.
    std::size_t largest_ = 0;
};

}  // namespace platform::sdl2
