// Putting the layer's client-area pixels on the window.
//
// On X11 with shared memory the framebuffer's pixels are themselves
// shared-memory images that the X server reads (x11_shm_image.h): the
// presenter hands out that memory for the window's framebuffer, a present
// puts the changed part from there with no copy at all, and SDL's window
// surface is not asked for. Otherwise (another driver, no MIT-SHM, a size
// no segment can be had for) a frame (0x00RRGGBB rows) is copied straight
// from the framebuffer into SDL's window surface, which on X11 is a
// shared-memory image, and pushed to the screen: one copy, the least SDL's
// surface allows.
//
// Either way the window keeps the frame, so the next present puts (and
// copies) only the part the layer says has changed, as long as the frame
// is the same buffer as the last one and, when copied, the surface is the
// one the last frame went into, at the same size; otherwise (the first
// frame, a resize, a surface SDL has made anew, a present that did not
// complete) the whole frame goes. On Wayland SDL's surface is drawn
// through a streaming texture: SDL updates only the part put and then
// draws the whole texture, so the same holds there. When the window
// system has lost what was on screen the frame is put again at once, from
// the framebuffer's memory or SDL's surface, before the program gets round
// to painting anew; a surface SDL has made anew since holds nothing of
// ours, and then the paint that follows shows the frame. When the window's
// real size differs from the frame's for a moment (a resize the layer has
// not heard of yet), only the part both share is drawn. A window SDL gives
// no surface for, or whose surface cannot be put on the screen, ends the
// run with one line and exit code 4: a blank window is never taken for a
// shown one. No scaling, no vertical sync.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "backend/pixel_memory.h"
#include "raster/canvas.h"

struct SDL_Surface;
struct SDL_Window;

namespace platform::sdl2 {

class X11SharedImages;

class Presenter {
  public:
    Presenter() = default;
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Memory for `window`'s framebuffer that presents put on the window
    // as it is; an empty source where frames are copied (every driver but
    // X11 with shared memory and our pixel layout).
    PixelSource pixelSource(SDL_Window* window);
    // `changed` is the part of `frame` that may differ from the frame
    // presented before. Zoomed, each pixel is shown as a `zoom` x `zoom`
    // block, the whole frame at every present, copied, and centred by the
    // pixels the window's size leaves over.
    void present(SDL_Window* window, raster::Canvas frame, raster::Canvas changed, int zoom = 1);
    // Shows the last frame again; nothing before the first.
    void presentAgain(SDL_Window* window, int zoom = 1);

    // True when the last present put the frame from the framebuffer's own
    // memory, with no copy.
    bool presentedWithoutCopy() const { return sharedFrame_.pixels != nullptr; }

  private:
    bool holdsLastFrame(const SDL_Surface* surface, raster::Canvas frame) const;
    void presentShared(SDL_Window* window, raster::Canvas frame, raster::Canvas changed);
    void presentCopy(SDL_Window* window, raster::Canvas frame, raster::Canvas changed);
    void presentZoomed(SDL_Window* window, raster::Canvas frame, int zoom);
    // A zoomed frame's rows, a row at a time, as SDL's RGB888.
    std::vector<raster::Pixel> zoomedRow_;
    // The last zoomed frame, a copy of its own: the framebuffer it came
    // from may be gone (a resize) when the window system asks for it again.
    std::vector<raster::Pixel> zoomedPixels_;
    int zoomedWidth_ = 0;
    int zoomedHeight_ = 0;

    // The images of the window's framebuffer; null where frames are copied.
    std::shared_ptr<X11SharedImages> shared_;
    // The frame last put from them, whole or in part; empty when the last
    // present copied or did not complete.
    raster::Canvas sharedFrame_;
    // Whether SDL has made a window surface since a frame last went
    // straight from the framebuffer.
    bool surfaceMade_ = false;

    // The surface the last frame went into (marked with this presenter in
    // its user data), its size then, and the frame.
    const void* shownOn_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    raster::Canvas frame_;
    // The most pixels a surface has had since memory was last given back.
    std::size_t largest_ = 0;
};

}  // namespace platform::sdl2
