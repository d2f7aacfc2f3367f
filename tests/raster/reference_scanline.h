// The fill and the wide stroke as they were first written, simple and slow,
// which define the pixels the rasterizer's faster ones must light.
#pragma once

#include <span>

#include "raster/canvas.h"
#include "raster/geometry.h"
#include "raster/polygon_fill.h"

namespace raster::reference {

void fillPolygon(Canvas canvas, std::span<const Contour> contours, FillRule rule, Pixel colour);
void strokeWide(Canvas canvas, std::span<const Contour> contours, double width, Pixel colour);

}  // namespace raster::reference
