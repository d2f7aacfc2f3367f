/*
 * Turns a pen's style and width into a choice of rasteriser: nothing for a null pen, thin lines up
 * to width 1, wide strokes above it. Single segments share the wide case with whole figures.
 */
#include "gdi32/pen.h"

#include "raster/line.h"
#include "raster/wide_stroke.h"

namespace platform::gdi {

void strokeSegment(const raster::Canvas& canvas, const Pen& pen, POINT from, POINT to) {
    if (pen.style == PS_NULL) return;
    // Width 0 also comes here, as it means one pixel.
    if (pen.width <= 1) {
        raster::drawLine(canvas, {from.x, from.y}, {to.x, to.y},
                         raster::pixelFromColorref(pen.colour));
        return;
    }
    // Left open, so that the segment is not stroked back to its start.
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
