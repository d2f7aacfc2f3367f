// A non-owning view of a 32-bit pixel buffer, the only thing the rasterizer
// draws into. It knows nothing of windows, device contexts or backends.
//
// Pixels are 0x00RRGGBB, rows top to bottom, `stride` pixels apart. A view
// may be part of a larger one (subCanvas): it keeps the larger one's
// coordinates, so its first pixel is at (left, top), and drawing into it
// gives exactly the pixels drawing into the larger one gives, inside the
// part. Every drawing function clips to the view.
#pragma once

#include <cstddef>
#include <cstdint>

namespace raster {

using Pixel = std::uint32_t;

struct Canvas {
    Pixel* pixels = nullptr;  // the pixel at (left, top)
    int width = 0;
    int height = 0;
    int stride = 0;
    int left = 0;
    int top = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    // Row y, indexed by x, both in the view's coordinates.
    Pixel* row(int y) const {
        return pixels + static_cast<std::ptrdiff_t>(y - top) * stride - left;
    }
    bool contains(int x, int y) const {
        return x >= left && y >= top && x < right() && y < bottom();
    }
};

// The part of `canvas` inside the half-open rectangle, in the same
// coordinates; empty where they do not meet.
Canvas subCanvas(Canvas canvas, int left, int top, int right, int bottom);

struct IntPoint {
    std::int32_t x;
    std::int32_t y;
};

// A colour value of the platform (0x00BBGGRR) as a pixel (0x00RRGGBB).
constexpr Pixel pixelFromColorref(std::uint32_t colorref) {
    return ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

// Fills the half-open rectangle [left, right) x [top, bottom), clipped.
void fillRect(Canvas canvas, int left, int top, int right, int bottom, Pixel colour);

}  // namespace raster
