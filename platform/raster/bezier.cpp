// Adaptive flattening of cubic Bézier curves by halving.
//
// It splits only at t = 1/2 and never estimates a segment count up front; it
// does not handle other kinds of curve.
//
// Pipeline, in order:
//   1. Reject curves with a non-finite control point: they become p3 alone.
//   2. If both inner control points are within the tolerance of the chord
//      segment (or the depth limit is reached), emit the piece's end point.
//   3. Otherwise split the piece at t = 1/2 by de Casteljau's construction and
//      flatten the first half, then the second.
//
// Why the test in step 2 is enough: the curve lies in the convex hull of its
// control points, and the distance to a segment is convex, so no curve point
// is farther from the chord than the farthest control point. Conversely the
// curve runs continuously from one end of the chord to the other, so its
// shadow on the chord covers it, and above every chord point there is a
// curve point within that same distance. The
// test measures the distance to the segment, not to its line, so a curve that
// overshoots its end points along the chord is still split.
#include "raster/bezier.h"

#include <algorithm>
#include <vector>

#include "raster/geometry.h"

namespace raster {
namespace {

// Each split quarters the second differences of the control points, which
// are what keeps them off the chord, so sixteen levels bring a bend of a
// billion pixels down to about a quarter of a pixel. Bigger bends finish just
// as fast, with a polyline coarser than the tolerance.
constexpr int kMaxDepth = 16;
static_assert(kMaxFlattenSegments == 1 << kMaxDepth);

// Halving each term first keeps the sum finite for any two finite values.
PointD midpoint(const PointD& a, const PointD& b) {
    return {0.5 * a.x + 0.5 * b.x, 0.5 * a.y + 0.5 * b.y};
}

double distanceSquaredToSegment(const PointD& p, const PointD& a, const PointD& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double px = p.x - a.x;
    const double py = p.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = 0;
    if (lengthSquared > 0) t = std::clamp((px * dx + py * dy) / lengthSquared, 0.0, 1.0);
    const double ex = px - t * dx;
    const double ey = py - t * dy;
    return ex * ex + ey * ey;
}

// The points go by reference: passed by value, gcc spills and reloads them
// in a way that stalls on every call and makes flattening three times slower.
void flatten(const PointD& p0, const PointD& p1, const PointD& p2, const PointD& p3,
             double toleranceSquared, int depth, std::vector<PointD>& out) {
    // A distance that overflowed to infinity or NaN compares false here and
    // the piece is split further, which is the safe direction.
    const bool flat = distanceSquaredToSegment(p1, p0, p3) <= toleranceSquared &&
                      distanceSquaredToSegment(p2, p0, p3) <= toleranceSquared;
    if (flat || depth == kMaxDepth) {
        out.push_back(p3);
        return;
    }
    const PointD p01 = midpoint(p0, p1);
    const PointD p12 = midpoint(p1, p2);
    const PointD p23 = midpoint(p2, p3);
    const PointD p012 = midpoint(p01, p12);
    const PointD p123 = midpoint(p12, p23);
    const PointD mid = midpoint(p012, p123);
    flatten(p0, p01, p012, mid, toleranceSquared, depth + 1, out);
    flatten(mid, p123, p23, p3, toleranceSquared, depth + 1, out);
}

}  // namespace

void flattenCubic(PointD p0, PointD p1, PointD p2, PointD p3, double tolerance,
                  std::vector<PointD>& out) {
    if (!isFinite(p0) || !isFinite(p1) || !isFinite(p2) || !isFinite(p3)) {
        out.push_back(p3);
        return;
    }
    flatten(p0, p1, p2, p3, tolerance * tolerance, 0, out);
}

}  // namespace raster
