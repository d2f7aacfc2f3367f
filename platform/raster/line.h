// One-pixel lines with the platform's half-open rule.
//
// A segment lights the pixels from its start up to but not including its end.
// Along the longer axis (x when the extents are equal) each step lights the
// pixel of the shorter axis nearest to the exact line; an exact tie goes to
// the smaller coordinate. Clipping never moves a pixel: the pixels drawn
// inside the canvas are exactly those of the unclipped line, and the work is
// proportional to the visible part, for any 32-bit end points.
#pragma once

#include "raster/canvas.h"

namespace raster {

void drawLine(const Canvas& canvas, IntPoint from, IntPoint to, Pixel colour);

}  // namespace raster
