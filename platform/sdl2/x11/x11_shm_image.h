// Frames put on an X11 window straight from the framebuffer's memory.
//
// Where the X server can share memory with the process (MIT-SHM on a
// local display) and the window's visual lays pixels out as the layer
// does (TrueColor or DirectColor, depth 24 or 32, red 0xFF0000, green 0xFF00, blue 0xFF,
// 32 bits a pixel in the host's byte order), the framebuffer's pixels are
// each a SysV shared-memory segment that the X server has attached too,
// and a present is one XShmPutImage of the changed box from there, with
// no copy on our side. Each put ends with XSync, as SDL's own put does, so
// that the next frame's drawing cannot race the server's read.
//
// A segment is marked for removal as soon as both sides have attached it,
// so that a crash leaves none behind; the server lets go of it (XShmDetach
// and XSync) before the process does. Where a segment cannot be had or
// attached (too large a size, a server that cannot reach our memory), the
// framebuffer gets heap memory for that size and the presenter copies, as
// it does on every other driver.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <vector>

#include "backend/pixel_memory.h"
#include "raster/canvas.h"

struct SDL_Window;

namespace platform::sdl2 {

class X11SharedImages : public std::enable_shared_from_this<X11SharedImages> {
  public:
    // Null where the window cannot be shown this way: not on X11, no
    // MIT-SHM on a local display, or a visual of another layout.
    static std::shared_ptr<X11SharedImages> open(SDL_Window* window);

    ~X11SharedImages();
    X11SharedImages(const X11SharedImages&) = delete;
    X11SharedImages& operator=(const X11SharedImages&) = delete;

    // Memory for `width` x `height` pixels that puts can show; null when
    // no segment can be had or attached, or after disconnect().
    std::unique_ptr<PixelMemory> allocate(int width, int height);

    // True when `frame` is the whole of memory handed out here and still
    // alive, so that put() can show it.
    bool holds(raster::Canvas frame) const;

    // Puts the part [x, x + width) x [y, y + height) of `frame`, which
    // holds() accepts, at the same place on the window and waits until the
    // server has done it. False when the window is gone.
    bool put(raster::Canvas frame, int x, int y, int width, int height);

    // The window is going: the server lets go of every segment and puts
    // do nothing more. Memory handed out stays valid for the process
    // alone until its owner gives it back.
    void disconnect();

  private:
    class Segment;

    X11SharedImages(Display* display, Window window, Visual* visual, int depth, GC gc);
    bool connected() const;
    const Segment* find(raster::Canvas frame) const;

    Display* display_;
    Window window_;
    Visual* visual_;
    int depth_;
    GC gc_;
    // The segments handed out and not yet given back.
    std::vector<Segment*> live_;
};

}  // namespace platform::sdl2
