// Where a framebuffer's pixels live.
//
// By default on the heap. A backend that can show pixels straight from
// memory of its own (the X11 window's shared-memory images) hands out that
// memory instead, so that a present needs no copy. Either way the memory
// holds `width` x `height` pixels in rows of `width`, and it goes back to
// whoever gave it when the object that owns it goes. The contents of new
// memory are undefined: the framebuffer fills every pixel itself.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "raster/canvas.h"

namespace platform {

class PixelMemory {
  public:
    virtual ~PixelMemory() = default;
    virtual raster::Pixel* pixels() = 0;
};

// Memory for `width` x `height` pixels (both positive), or null when the
// source cannot give it (too large a size, say); the heap is used then.
using PixelSource = std::function<std::unique_ptr<PixelMemory>(int width, int height)>;

// Pixels on the heap: what a framebuffer has when no source gives any.
class HeapPixels final : public PixelMemory {
  public:
    explicit HeapPixels(std::size_t count) : pixels_(new raster::Pixel[count]) {}
    raster::Pixel* pixels() override { return pixels_.get(); }

  private:
    std::unique_ptr<raster::Pixel[]> pixels_;
};

}  // namespace platform
