// Stroking with a device context's pen: a one-pixel pen follows LineTo's
// line rule, a null pen draws nothing, and a wider pen fills the region a
// disc of its width sweeps along the outline (round joins and caps).
#pragma once

#include <span>

#include "gdi32/gdi_objects.h"
#include "raster/canvas.h"
#include "raster/line.h"
#include "raster/polygon_fill.h"
#include "winapi.h"

namespace platform::gdi {

// A segment with a pen wider than one pixel.
void strokeWideSegment(const raster::Canvas& canvas, const Pen& pen, POINT from, POINT to);

// The segment from `from` to `to`, its end pixel excluded for a one-pixel
// pen, as LineTo draws it. Inline, since the one-pixel pen is every grid's
// and LineTo's hot path goes straight to the line from here.
inline void strokeSegment(const raster::Canvas& canvas, const Pen& pen, POINT from, POINT to) {
    if (pen.style == PS_NULL) return;
    if (pen.width <= 1)
        raster::drawLine(canvas, {from.x, from.y}, {to.x, to.y},
                         raster::pixelFromColorref(pen.colour));
    else
        strokeWideSegment(canvas, pen, from, to);
}

// The outlines of `figures`, closed ones closed.
void strokeFigures(const raster::Canvas& canvas, const Pen& pen,
                   std::span<const raster::Contour> figures);

}  // namespace platform::gdi
