// Stroking with a device context's pen: a one-pixel pen follows LineTo's
// line rule, a null pen draws nothing, and a wider pen fills the region a
// disc of its width sweeps along the outline (round joins and caps).
#pragma once

#include <span>

#include "gdi32/gdi_objects.h"
#include "raster/canvas.h"
#include "raster/polygon_fill.h"
#include "winapi.h"

namespace platform::gdi {

// The segment from `from` to `to`, its end pixel excluded for a one-pixel
// pen, as LineTo draws it.
void strokeSegment(const raster::Canvas& canvas, const Pen& pen, POINT from, POINT to);

// The outlines of `figures`, closed ones closed.
void strokeFigures(const raster::Canvas& canvas, const Pen& pen,
                   std::span<const raster::Contour> figures);

}  // namespace platform::gdi
