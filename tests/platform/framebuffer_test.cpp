// The framebuffer across resizes: the pixels both sizes share are kept and
// new ones are white, whether the buffer grows, shrinks a little, or shrinks
// enough for its memory to go back to the system.
#include "gdi32/framebuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

constexpr raster::Pixel kWhite = 0xFFFFFF;

// Every pixel gets a value of its own, from its place and the round.
void paintAll(Framebuffer& framebuffer, raster::Pixel round) {
    const raster::Canvas canvas = framebuffer.canvas();
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) canvas.row(y)[x] = round << 20 | y << 10 | x;
}

TEST(Framebuffer, AResizeKeepsTheSharedPixelsAndWhitensTheRest) {
    struct Size {
        int width, height;
    };
    // Growing, shrinking by a pixel, to less than half (memory given back),
    // to nothing in one direction, and back up from there.
    const Size sizes[] = {{300, 200}, {299, 200}, {300, 210}, {40, 30},  {0, 30},
                          {50, 40},   {50, 0},    {120, 90},  {10, 400}, {600, 5}};
    Framebuffer framebuffer;
    raster::Pixel round = 0;
    for (const Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const int oldWidth = framebuffer.width();
        const int oldHeight = framebuffer.height();
        framebuffer.resize(size.width, size.height);
        ASSERT_EQ(framebuffer.width(), size.width);
        ASSERT_EQ(framebuffer.height(), size.height);
        const raster::Canvas canvas = framebuffer.canvas();
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const bool shared = x < oldWidth && y < oldHeight;
                const raster::Pixel expected =
                    shared ? (round << 20 | static_cast<raster::Pixel>(y) << 10 | x) : kWhite;
                ASSERT_EQ(canvas.row(y)[x], expected) << x << ", " << y;
            }
        }
        paintAll(framebuffer, ++round);
    }
}

}  // namespace
}  // namespace platform
