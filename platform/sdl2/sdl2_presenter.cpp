// Putting frames on the window: from the framebuffer's own shared memory
// where the X server can read it, copied into SDL's window surface
// otherwise (sdl2_presenter.h says when each is used).
#include "sdl2/sdl2_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "core/error_line.h"
#include "core/freed_memory.h"
#include "sdl2/sdl2_placement.h"
#include "sdl2/x11/x11_shm_image.h"

namespace platform::sdl2 {
namespace {

[[noreturn]] void cannotShow(const char* what) {
    exitWithError(ExitCode::CannotShow,
                  std::string("window: cannot show the frame: ") + what + ": " + SDL_GetError());
}

// The part of `frame` to put, in the frame's coordinates from (0, 0) and
// within `width` x `height`: the whole of that when `partial` is false.
SDL_Rect partToPut(raster::Canvas frame, raster::Canvas changed, int width, int height,
                   bool partial) {
    if (!partial) return SDL_Rect{0, 0, width, height};
    const int left = std::clamp(changed.left - frame.left, 0, width);
    const int top = std::clamp(changed.top - frame.top, 0, height);
    const int right = std::clamp(changed.right() - frame.left, left, width);
    const int bottom = std::clamp(changed.bottom() - frame.top, top, height);
    return SDL_Rect{left, top, right - left, bottom - top};
}

bool sameView(raster::Canvas a, raster::Canvas b) {
    return a.pixels == b.pixels && a.width == b.width && a.height == b.height &&
           a.stride == b.stride && a.left == b.left && a.top == b.top;
}

}  // namespace

Presenter::~Presenter() {
    if (shared_) shared_->disconnect();
}

PixelSource Presenter::pixelSource(SDL_Window* window) {
    if (!shared_) shared_ = X11SharedImages::open(window);
    if (!shared_) return {};
    return [shared = shared_](int width, int height) { return shared->allocate(width, height); };
}

bool Presenter::holdsLastFrame(const SDL_Surface* surface, raster::Canvas frame) const {
    // SDL makes every surface with no user data, so a surface it has made
    // anew since (after a resize, even one back to the same size, where the
    // new surface may well lie where the old one did) lacks the mark.
    return surface == shownOn_ && surface->userdata == this && surface->w == width_ &&
           surface->h == height_ && sameView(frame, frame_);
}

void Presenter::present(SDL_Window* window, raster::Canvas frame, raster::Canvas changed,
                        int zoom) {
    if (zoom > 1) {
        presentZoomed(window, frame, zoom);
        return;
    }
    zoomedPixels_.clear();
    if (shared_ && shared_->holds(frame))
        presentShared(window, frame, changed);
    else
        presentCopy(window, frame, changed);
}

void Presenter::presentShared(SDL_Window* window, raster::Canvas frame, raster::Canvas changed) {
    // The window shows the frame presented last when that went from the
    // same memory; then only the changed part goes. Parts of the window
    // beyond the frame (a resize the layer has not heard of yet) are left
    // to the server, which clips the put.
    const bool partial = sameView(frame, sharedFrame_);
    sharedFrame_ = {};
    shownOn_ = nullptr;
    const SDL_Rect part = partToPut(frame, changed, frame.width, frame.height, partial);
    if (part.w > 0 && part.h > 0 && !shared_->put(frame, part.x, part.y, part.w, part.h))
        cannotShow("cannot put it on the window");
    sharedFrame_ = frame;
    // A surface SDL made for a size whose frame had to be copied is freed
    // only when SDL is asked for one again; asking once, now that the size
    // has changed, leaves it one of the window's size.
    if (surfaceMade_) {
        surfaceMade_ = false;
        SDL_GetWindowSurface(window);
        returnFreedMemory();
    }
}

void Presenter::presentCopy(SDL_Window* window, raster::Canvas frame, raster::Canvas changed) {
    sharedFrame_ = {};
    // The surface is SDL's and is remade after every size change, so it is
    // asked for each time rather than kept. Without one (no way to draw on
    // this driver, or no memory for it) the window would stay blank while
    // the program ran on as if it were seen, so that ends the run.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) cannotShow("no window surface");
    surfaceMade_ = true;
    // Only a surface that holds the frame presented last can take just
    // the changed part; whatever happens below, until it is done the
    // surface is vouched for no more.
    const bool partial = holdsLastFrame(surface, frame);
    shownOn_ = nullptr;
    const int width = std::min(frame.width, surface->w);
    const int height = std::min(frame.height, surface->h);
    if (width <= 0 || height <= 0) return;
    // The part to copy and put, in the surface's coordinates.
    const SDL_Rect part = partToPut(frame, changed, width, height, partial);
    if (part.w > 0 && part.h > 0) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) cannotShow("cannot lock it");
        // The frame's layout is SDL's RGB888; for a surface in that format
        // too (the usual 24-bit X visual) this is a plain row copy.
        auto* into = static_cast<unsigned char*>(surface->pixels) +
                     static_cast<std::ptrdiff_t>(part.y) * surface->pitch +
                     static_cast<std::ptrdiff_t>(part.x) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(part.w, part.h, SDL_PIXELFORMAT_RGB888,
                          frame.row(frame.top + part.y) + frame.left + part.x,
                          frame.stride * static_cast<int>(sizeof(raster::Pixel)),
                          surface->format->format, into, surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        // A part as large as the surface goes as the whole, which is what
        // SDL puts anyway.
        const bool whole = part.w == surface->w && part.h == surface->h;
        const int put = whole || !partial ? SDL_UpdateWindowSurface(window)
                                          : SDL_UpdateWindowSurfaceRects(window, &part, 1);
        if (put != 0) cannotShow("cannot put it on the window");
    }
    surface->userdata = this;
    shownOn_ = surface;
    width_ = surface->w;
    height_ = surface->h;
    frame_ = frame;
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

void Presenter::presentZoomed(SDL_Window* window, raster::Canvas frame, int zoom) {
    // Nothing of what the window showed before is vouched for: at another
    // zoom every pixel is new.
    sharedFrame_ = {};
    shownOn_ = nullptr;
    if (frame.pixels != zoomedPixels_.data()) {
        zoomedWidth_ = frame.width;
        zoomedHeight_ = frame.height;
        zoomedPixels_.resize(static_cast<std::size_t>(frame.width) * frame.height);
        for (int y = 0; y < frame.height; ++y)
            std::copy_n(frame.row(frame.top + y) + frame.left, frame.width,
                        zoomedPixels_.begin() + static_cast<std::ptrdiff_t>(y) * frame.width);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) cannotShow("no window surface");
    surfaceMade_ = true;
    // The pixels a window's size leaves over at the zoom are split between
    // its sides, so that the picture is centred (as in a maximised
    // window). They, and any the frame does not reach (a size the layer
    // has not heard of yet), repeat the picture's edge.
    const int left = pictureOffset(surface->w, surface->w / zoom, zoom);
    const int top = pictureOffset(surface->h, surface->h / zoom, zoom);
    const int width = std::min(frame.width, (surface->w - left) / zoom);
    const int height = std::min(frame.height, (surface->h - top) / zoom);
    if (width <= 0 || height <= 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) cannotShow("cannot lock it");
    zoomedRow_.resize(static_cast<std::size_t>(surface->w));
    const int rowBytes = surface->w * static_cast<int>(sizeof(raster::Pixel));
    for (int y = 0; y < height; ++y) {
        const raster::Pixel* from = frame.row(frame.top + y) + frame.left;
        std::fill_n(zoomedRow_.begin(), left, from[0]);
        for (int x = 0; x < width; ++x)
            std::fill_n(zoomedRow_.begin() + left + static_cast<std::ptrdiff_t>(x) * zoom, zoom,
                        from[x]);
        std::fill(zoomedRow_.begin() + left + static_cast<std::ptrdiff_t>(width) * zoom,
                  zoomedRow_.end(), from[width - 1]);
        const int first = y == 0 ? 0 : top + y * zoom;
        const int last = y == height - 1 ? surface->h : top + (y + 1) * zoom;
        for (int row = first; row < last; ++row) {
            auto* into = static_cast<unsigned char*>(surface->pixels) +
                         static_cast<std::ptrdiff_t>(row) * surface->pitch;
            SDL_ConvertPixels(surface->w, 1, SDL_PIXELFORMAT_RGB888, zoomedRow_.data(), rowBytes,
                              surface->format->format, into, surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (SDL_UpdateWindowSurface(window) != 0) cannotShow("cannot put it on the window");
}

void Presenter::presentAgain(SDL_Window* window, int zoom) {
    if (zoom > 1) {
        if (!zoomedPixels_.empty())
            presentZoomed(
                window,
                raster::Canvas{zoomedPixels_.data(), zoomedWidth_, zoomedHeight_, zoomedWidth_},
                zoom);
        return;
    }
    // Memory that is shown as it is still holds the frame, as long as the
    // framebuffer has kept it; after a resize the paint that follows shows
    // the frame.
    if (sharedFrame_.pixels) {
        if (shared_->holds(sharedFrame_) &&
            !shared_->put(sharedFrame_, 0, 0, sharedFrame_.width, sharedFrame_.height))
            cannotShow("cannot put it on the window");
        return;
    }
    if (!shownOn_) return;
    // A surface made anew (the window's size changed) holds nothing of the
    // last frame; the paint the change brings shows it.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface != shownOn_ || surface->userdata != this || surface->w != width_ ||
        surface->h != height_)
        return;
    if (SDL_UpdateWindowSurface(window) != 0) cannotShow("cannot put it on the window");
}

}  // namespace platform::sdl2
