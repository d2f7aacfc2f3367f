// Filling polygons given as lists of contours with real-valued vertices.
//
// This is the piece that paints the inside of polygons and of flattened
// paths. It supports any number of contours, the even-odd and nonzero fill
// rules, and vertices anywhere in the range of double: only the canvas rows
// and columns are ever visited. It does no anti-aliasing, no transforms and no
// stroking (see wide_stroke.h), and it paints one solid colour.
//
// Pixel rule: a pixel is inside when its centre is. Pixel (x, y) has its
// centre at the point (x, y), so the square with corners (0, 0) and (10, 10)
// fills x 0..9, y 0..9. A centre exactly on the boundary follows the top-left
// rule: each edge covers the rows y with ymin <= y < ymax, and each span the
// columns x with xl <= x < xr, so left and top edges are in, right and bottom
// edges out, and polygons sharing an edge never paint a pixel twice.
#pragma once

#include <span>

#include "raster/canvas.h"
#include "raster/geometry.h"

namespace raster {

// EvenOdd is the platform's ALTERNATE mode and its default; NonZero is its
// WINDING mode.
enum class FillRule { EvenOdd, NonZero };

// Paints, clipped to the canvas, every pixel whose centre is inside the union
// of the contours under `rule`. A contour with a non-finite coordinate is
// ignored.
void fillPolygon(Canvas canvas, std::span<const Contour> contours, FillRule rule, Pixel colour);

}  // namespace raster
