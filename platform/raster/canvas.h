// A non-owning view of a 32-bit pixel buffer, the only thing the rasterizer
// draws into. It knows nothing of windows, device contexts or backends.
//
// Pixels are 0x00RRGGBB, rows top to bottom, `stride` pixels apart. Every
// drawing function clips to the view's width and height.
#pragma once

#include <cstddef>
#include <cstdint>

namespace raster {

using Pixel = std::uint32_t;

struct Canvas {
    Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    Pixel* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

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
