// The pixels of one window's client area, owned by the window and drawn
// into through its device context.
#pragma once

#include <algorithm>
#include <vector>

#include "core/freed_memory.h"
#include "raster/canvas.h"

namespace platform {

class Framebuffer {
  public:
    int width() const { return width_; }
    int height() const { return height_; }

    raster::Canvas canvas() { return {pixels_.data(), width_, height_, width_}; }

    // A new size keeps the pixels both sizes share; new ones are white,
    // until the erase that follows every resize. Either size may be empty
    // in one direction only (0 x 5): then no pixel is shared. The pixels
    // get a buffer of their own size each time, and once the window has
    // shrunk to less than half of the largest size since the last time,
    // the memory freed goes back to the system (a drag shrinks it a little
    // at a time, so a single step says little).
    void resize(int width, int height) {
        if (width == width_ && height == height_) return;
        {
            std::vector<raster::Pixel> pixels(static_cast<std::size_t>(width) * height, 0xFFFFFF);
            const int sharedWidth = std::min(width, width_);
            if (sharedWidth > 0)
                for (int y = 0; y < std::min(height, height_); ++y)
                    std::copy_n(pixels_.data() + static_cast<std::size_t>(y) * width_, sharedWidth,
                                pixels.data() + static_cast<std::size_t>(y) * width);
            pixels_.swap(pixels);
        }
        width_ = width;
        height_ = height;
        largest_ = std::max(largest_, pixels_.size());
        if (pixels_.size() < largest_ / 2) {
            returnFreedMemory();
            largest_ = pixels_.size();
        }
    }

  private:
    std::vector<raster::Pixel> pixels_;
    int width_ = 0;
    int height_ = 0;
    std::size_t largest_ = 0;  // pixels, since memory was last given back
};

}  // namespace platform
