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
#include <cstring>
#include <cwchar>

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
    // Each coordinate takes one unsigned comparison: a view's width and
    // height are never negative, and a column left of `left` wraps round
    // to far beyond the width.
    bool contains(int x, int y) const {
        return static_cast<unsigned>(x) - static_cast<unsigned>(left) <
                   static_cast<unsigned>(width) &&
               static_cast<unsigned>(y) - static_cast<unsigned>(top) <
                   static_cast<unsigned>(height);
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

// Paints the columns [begin, end) of a row; nothing when end <= begin. The
// caller has clipped them. A long span goes to the C library's wide-character
// fill, the fastest store loop the machine offers (it picks its vector width
// at run time; a wchar_t is a 32-bit pixel here); a short one, as most of a
// stroke's are, is cheaper without a call: a few stores of four pixels,
// the last ones overlapping the first, whatever its length, so that no loop
// ends at a length a branch predictor cannot know.
typedef Pixel FourPixels __attribute__((vector_size(16)));

inline void fillSpan(Pixel* row, int begin, int end, Pixel colour) {
    static_assert(sizeof(wchar_t) == sizeof(Pixel));
    if (end - begin >= 16)
        std::wmemset(reinterpret_cast<wchar_t*>(row + begin), static_cast<wchar_t>(colour),
                     static_cast<std::size_t>(end - begin));
    else if (end - begin >= 8) {
        const FourPixels four = {colour, colour, colour, colour};
        std::memcpy(row + begin, &four, sizeof four);
        std::memcpy(row + begin + 4, &four, sizeof four);
        std::memcpy(row + end - 8, &four, sizeof four);
        std::memcpy(row + end - 4, &four, sizeof four);
    } else if (end - begin >= 4) {
        const FourPixels four = {colour, colour, colour, colour};
        std::memcpy(row + begin, &four, sizeof four);
        std::memcpy(row + end - 4, &four, sizeof four);
    } else if (end > begin) {
        row[begin] = colour;
        row[begin + (end - begin) / 2] = colour;
        row[end - 1] = colour;
    }
}

// Fills the half-open rectangle [left, right) x [top, bottom), clipped.
void fillRect(Canvas canvas, int left, int top, int right, int bottom, Pixel colour);

}  // namespace raster
