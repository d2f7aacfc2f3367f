// Copying frames into the window surface.
#include "sdl2/sdl2_presenter.h"

#include <SDL.h>

#include <algorithm>

namespace platform::sdl2 {

void Presenter::present(SDL_Window* window, raster::Canvas frame) {
    width_ = frame.width;
    height_ = frame.height;
    last_.resize(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
        std::copy_n(frame.row(y), width_, last_.data() + static_cast<std::size_t>(y) * width_);
    show(window);
}

void Presenter::presentAgain(SDL_Window* window) {
    if (!last_.empty()) show(window);
}

void Presenter::show(SDL_Window* window) {
    // The surface is SDL's and is remade after every size change, so it is
    // asked for each time rather than kept.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    const int width = std::min(width_, surface->w);
    const int height = std::min(height_, surface->h);
    if (width <= 0 || height <= 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    // The frame's layout is SDL's RGB888; for a surface in that format too
    // (the usual 24-bit X visual) this is a plain row copy.
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, last_.data(),
                      width_ * static_cast<int>(sizeof(raster::Pixel)), surface->format->format,
                      surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);
}

}  // namespace platform::sdl2
