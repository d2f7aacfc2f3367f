// Exact geometry the raster tests measure results against.
#pragma once

#include <algorithm>
#include <cmath>

#include "raster/geometry.h"

namespace raster::test {

// The distance from p to the segment from a to b.
inline double distanceToSegment(PointD p, PointD a, PointD b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

}  // namespace raster::test
