// A small image for the rasterizer tests: a Canvas with a guard frame around
// it, and its picture as text (ascii_picture.h) so that expected pictures
// read as pictures.
//
// The canvas's stride is wider than its width and a frame of guard pixels
// surrounds it, so a drawing function that ignores the stride or writes past
// the clip edges shows up as a changed guard pixel. Only two colours are
// meant to appear: the background ('.') and the ink ('#'); anything else
// prints as '?'.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ascii_picture.h"
#include "raster/canvas.h"

namespace raster::test {

inline constexpr Pixel kBackground = 0x000000;
inline constexpr Pixel kInk = 0x3366CC;

class TestImage {
  public:
    TestImage(int width, int height)
        : width_(width),
          height_(height),
          stride_(width + 3),
          buffer_(static_cast<std::size_t>(stride_) * (height + 2) + 2, kBackground) {}

    Canvas canvas() { return {buffer_.data() + stride_ + 1, width_, height_, stride_}; }

    Pixel at(int x, int y) const { return buffer_[offset(x, y)]; }
    bool isInk(int x, int y) const { return at(x, y) == kInk; }

    // The picture as rows of '.', '#' and '?', each row ending in a newline,
    // with a newline in front so that a failed comparison lines up.
    std::string ascii() const {
        std::string text = "\n";
        text += testing_support::asciiPicture(width_, height_,
                                              [this](int x, int y) { return at(x, y); },
                                              {{kInk, '#'}, {kBackground, '.'}});
        return text;
    }

    // True when nothing outside the canvas was written.
    bool guardsIntact() const {
        for (std::size_t i = 0; i < buffer_.size(); ++i) {
            const std::ptrdiff_t rel = static_cast<std::ptrdiff_t>(i) - stride_ - 1;
            const bool inCanvas = rel >= 0 && rel / stride_ < height_ && rel % stride_ < width_;
            if (!inCanvas && buffer_[i] != kBackground) return false;
        }
        return true;
    }

  private:
    std::size_t offset(int x, int y) const {
        return static_cast<std::size_t>(stride_) * (y + 1) + 1 + x;
    }

    int width_;
    int height_;
    int stride_;
    std::vector<Pixel> buffer_;
};

// An image of the size drawn by a picture in the form of TestImage::ascii().
inline TestImage imageSizedLike(std::string_view picture) {
    const testing_support::AsciiSize size = testing_support::asciiSize(picture.substr(1));
    return TestImage(size.width, size.height);
}

// Joins picture rows into the form TestImage::ascii() produces.
inline std::string picture(std::initializer_list<std::string_view> rows) {
    std::string text = "\n";
    text += testing_support::asciiRows(rows);
    return text;
}

}  // namespace raster::test
