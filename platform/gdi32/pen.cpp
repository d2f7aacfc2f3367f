#include "gdi32/pen.h"

#include "raster/wide_stroke.h"

namespace platform::gdi {

void strokeWideSegment(const raster::Canvas& canvas, const Pen& pen, POINT from, POINT to) {
    const raster::Contour segment{{{double(from.x), double(from.y)}, {double(to.x), double(to.y)}},
                                  false};
    strokeFigures(canvas, pen, std::span(&segment, 1));
}

void strokeFigures(const raster::Canvas& canvas, const Pen& pen,
                   std::span<const raster::Contour> figures) {
    if (pen.style == PS_NULL) return;
    const raster::Pixel colour = raster::pixelFromColorref(pen.colour);
    if (pen.width <= 1)
        raster::strokeThin(canvas, figures, colour);
    else
        raster::strokeWide(canvas, figures, pen.width, colour);
}

}  // namespace platform::gdi
