// Copying frames into the window surface.
#include "sdl2/sdl2_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "core/freed_memory.h"
#include "core/process_exit.h"

namespace platform::sdl2 {
namespace {

[[noreturn]] void cannotShow(const char* what) {
    exitWithError(kCannotShow,
                  std::string("window: cannot show the frame: ") + what + ": " + SDL_GetError());
}

}  // namespace

void Presenter::present(SDL_Window* window, raster::Canvas frame) {
    // The surface is SDL's and is remade after every size change, so it is
    // asked for each time rather than kept. Without one (no way to draw on
    // this driver, or no memory for it) the window would stay blank while
    // the program ran on as if it were seen, so that ends the run.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) cannotShow("no window surface");
    shownOn_ = nullptr;
    const int width = std::min(frame.width, surface->w);
    const int height = std::min(frame.height, surface->h);
    if (width <= 0 || height <= 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) cannotShow("cannot lock it");
    // The frame's layout is SDL's RGB888; for a surface in that format too
    // (the usual 24-bit X visual) this is a plain row copy.
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, frame.row(frame.top) + frame.left,
                      frame.stride * static_cast<int>(sizeof(raster::Pixel)),
                      surface->format->format, surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (SDL_UpdateWindowSurface(window) != 0) cannotShow("cannot put it on the window");
    shownOn_ = surface;
    width_ = surface->w;
    height_ = surface->h;
    // SDL frees the surface of an older, larger size only when asked for
    // the new one, above; once the window has shrunk to less than half the
    // most it has had, what was freed goes back to the system.
    const std::size_t size = static_cast<std::size_t>(width_) * height_;
    largest_ = std::max(largest_, size);
    if (size < largest_ / 2) {
        returnFreedMemory();
        largest_ = size;
    }
}

void Presenter::presentAgain(SDL_Window* window) {
    if (!shownOn_) return;
    // A surface made anew (the window's size changed) holds nothing of the
    // last frame; the paint the change brings shows it.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface != shownOn_ || surface->w != width_ || surface->h != height_) return;
    if (SDL_UpdateWindowSurface(window) != 0) cannotShow("cannot put it on the window");
}

}  // namespace platform::sdl2
