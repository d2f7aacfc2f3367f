// Drawing the application icon.
#include "user32/application_icon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/handles.h"
#include "raster/polygon_fill.h"
#include "raster/wide_stroke.h"

namespace platform {
namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128};
constexpr std::uint32_t kApplicationIconIndex = 1;  // IDI_APPLICATION's handle

constexpr raster::Pixel kTile = 0x1F5C99;
constexpr raster::Pixel kTileEdge = 0x123A63;
constexpr raster::Pixel kGrid = 0xFFFFFF;
constexpr raster::Pixel kCorner = 0xF2A516;
constexpr raster::Pixel kOutside = 0x000000;
constexpr raster::Pixel kInside = 0xFFFFFF;

// Shapes are laid out on the image's area, where pixel x spans [x, x + 1);
// the rasterizer puts pixel x's centre at x, half a pixel to the left, so
// every point moves by that half to keep the picture centred.
constexpr double kToCentres = -0.5;

// The tile: a square with rounded corners, inset by `inset` on each side,
// on the area of a `size` image.
raster::Contour roundedSquare(double size, double inset, double radius) {
    raster::Contour contour;
    contour.closed = true;
    const double low = inset + radius;
    const double high = size - inset - radius;
    const double centres[4][2] = {{high, low}, {high, high}, {low, high}, {low, low}};
    constexpr int kStepsPerCorner = 8;
    for (int corner = 0; corner < 4; ++corner) {
        // Each corner's quarter circle starts where the previous one's ended,
        // a quarter turn on.
        for (int step = 0; step <= kStepsPerCorner; ++step) {
            const double angle =
                (corner - 1 + static_cast<double>(step) / kStepsPerCorner) * std::numbers::pi / 2;
            contour.points.push_back({centres[corner][0] + radius * std::cos(angle) + kToCentres,
                                      centres[corner][1] + radius * std::sin(angle) + kToCentres});
        }
    }
    return contour;
}

// A point of the grid's own square [-1, 1] x [-1, 1], turned and placed on
// the tile.
raster::PointD onTile(double u, double v, double size) {
    constexpr double kTurn = 20 * std::numbers::pi / 180;
    const double half = size * 0.29;
    const double x = u * std::cos(kTurn) - v * std::sin(kTurn);
    const double y = u * std::sin(kTurn) + v * std::cos(kTurn);
    return {size / 2 + half * x + kToCentres, size / 2 + half * y + kToCentres};
}

IconImage draw(int size) {
    const double s = size;
    std::vector<raster::Pixel> colour(static_cast<std::size_t>(size) * size, kOutside);
    std::vector<raster::Pixel> mask(colour.size(), kOutside);
    const raster::Canvas picture{colour.data(), size, size, size};
    const raster::Canvas shape{mask.data(), size, size, size};

    // Insets in whole pixels keep the tile's edges sharp and its margins
    // equal on all sides.
    const double margin = std::max(1.0, std::round(s / 32));
    const double edge = std::max(1.0, std::round(s / 32));
    const raster::Contour tile[] = {roundedSquare(s, margin, s * 3 / 16)};
    raster::fillPolygon(shape, tile, raster::FillRule::NonZero, kInside);
    raster::fillPolygon(picture, tile, raster::FillRule::NonZero, kTileEdge);
    const raster::Contour inner[] = {roundedSquare(s, margin + edge, s * 3 / 16 - edge)};
    raster::fillPolygon(picture, inner, raster::FillRule::NonZero, kTile);

    // Fewer lines on the small sizes, where more would merge into a blot,
    // and there one-pixel lines, which a round pen that narrow would make
    // lumpy.
    const int cells = size < 24 ? 2 : size < 32 ? 3 : 4;
    std::vector<raster::Contour> lines;
    for (int i = 0; i <= cells; ++i) {
        const double t = -1 + 2.0 * i / cells;
        lines.push_back({{onTile(t, -1, s), onTile(t, 1, s)}, false});
        lines.push_back({{onTile(-1, t, s), onTile(1, t, s)}, false});
    }
    const double pen = std::round(s / 24);
    if (pen < 2) {
        // The thin stroke leaves each line's last pixel unlit; closing the
        // lines onto themselves lights it.
        for (raster::Contour& line : lines) line.points.push_back(line.points.front());
        raster::strokeThin(picture, lines, kGrid);
    } else {
        raster::strokeWide(picture, lines, pen, kGrid);
    }
    // One corner of the grid marked, so that the turn reads as a turn.
    const raster::PointD corner = onTile(1, -1, s);
    const raster::Contour dot[] = {{{corner, corner}, false}};
    raster::strokeWide(picture, dot, std::max(3.0, s / 8), kCorner);

    IconImage image;
    image.size = size;
    image.pixels.resize(colour.size());
    for (std::size_t i = 0; i < colour.size(); ++i)
        image.pixels[i] = mask[i] == kInside ? 0xFF000000u | colour[i] : 0u;
    return image;
}

}  // namespace

bool isApplicationIcon(HICON icon) {
    return icon && handleKind(icon) == HandleKind::Icon &&
           handleIndex(icon) == kApplicationIconIndex;
}

const std::vector<IconImage>& applicationIconImages() {
    static const std::vector<IconImage> images = [] {
        std::vector<IconImage> drawn;
        for (int size : kSizes) drawn.push_back(draw(size));
        return drawn;
    }();
    return images;
}

}  // namespace platform
