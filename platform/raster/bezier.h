// Flattening cubic Bézier curves into polylines.
//
// The curve is split in halves until every piece is within the tolerance of
// the chord joining its ends, so the polyline stays within the tolerance of
// the curve both ways (every curve point near the polyline and every polyline
// point near the curve). It supports any finite control points; splitting
// stops at a fixed depth, so control points billions of pixels away cost at
// most kMaxFlattenSegments segments. It does not handle quadratic curves or
// arcs, and it does not offset curves for wide pens: strokes are built from
// the polyline.
#pragma once

#include <vector>

#include "raster/geometry.h"

namespace raster {

// The most segments one curve can become: two to the power of the deepest
// split.
inline constexpr int kMaxFlattenSegments = 1 << 16;

// Appends to `out` the polyline points after p0, ending with exactly p3. A
// curve whose control points all lie within `tolerance` of the chord, such as
// a straight one, becomes the single point p3. A curve with a non-finite
// control point also becomes just p3.
void flattenCubic(PointD p0, PointD p1, PointD p2, PointD p3, double tolerance,
                  std::vector<PointD>& out);

}  // namespace raster
