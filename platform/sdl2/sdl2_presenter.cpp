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
    width_ = frame.width;
    height_ = frame.height;
    const std::size_t size = static_cast<std::size_t>(width_) * height_;
    // A vector keeps its capacity when it shrinks. Once the frame needs
    // less than half of it, the copy gets a buffer of its own size, so that
    // what a large window took goes back to the system when the window is
    // small again, without a new buffer for every pixel a drag takes off.
    const bool shrunk = last_.capacity() / 2 > size;
    if (shrunk)
        std::vector<raster::Pixel>(size).swap(last_);
    else
        last_.resize(size);
    for (int y = 0; y < height_; ++y)
        std::copy_n(frame.row(y), width_, last_.data() + static_cast<std::size_t>(y) * width_);
    show(window);
    // SDL frees its surface of the old size only when asked for the new one,
    // in show().
    if (shrunk) returnFreedMemory();
}

void Presenter::presentAgain(SDL_Window* window) {
    if (!last_.empty()) show(window);
}

void Presenter::show(SDL_Window* window) {
    // The surface is SDL's and is remade after every size change, so it is
    // asked for each time rather than kept. Without one (no way to draw on
    // this driver, or no memory for it) the window would stay blank while
    // the program ran on as if it were seen, so that ends the run.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) cannotShow("no window surface");
    const int width = std::min(width_, surface->w);
    const int height = std::min(height_, surface->h);
    if (width <= 0 || height <= 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) cannotShow("cannot lock it");
    // The frame's layout is SDL's RGB888; for a surface in that format too
    // (the usual 24-bit X visual) this is a plain row copy.
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, last_.data(),
                      width_ * static_cast<int>(sizeof(raster::Pixel)), surface->format->format,
                      surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (SDL_UpdateWindowSurface(window) != 0) cannotShow("cannot put it on the window");
}

}  // namespace platform::sdl2
