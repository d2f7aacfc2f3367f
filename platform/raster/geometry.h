// The points and contours that the fill, the stroke and the curve flattening
// share, and the small helpers all of them need.
//
// Points have real-valued coordinates anywhere in the range of double; a
// helper here says whether a point is finite and which canvas row or column
// a coordinate reaches first. There are no transforms, no vector arithmetic
// and nothing that paints: those belong to the pieces that use these types.
#pragma once

#include <cmath>
#include <concepts>
#include <vector>

namespace raster {

struct PointD {
    double x;
    double y;
};

// One figure of a polygon or path. The fill always treats it as closed, with
// an edge from the last point back to the first; `closed` matters only to
// strokes.
struct Contour {
    std::vector<PointD> points;
    bool closed = false;
};

inline bool isFinite(PointD p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The first canvas row or column at or after v, clamped to [lo, hi]. It
// takes whichever floating type the caller computes in, so the fill keeps
// its long double crossings and the stroke its doubles. Rounding up by hand
// rather than with std::ceil keeps a library call for long double out of the
// fill's inner loop; the cast is safe because v lies in (lo, hi) by then.
template <std::floating_point Real>
int firstIndexAtOrAfter(Real v, int lo, int hi) {
    if (!(v > lo)) return lo;
    if (v >= hi) return hi;
    const int truncated = static_cast<int>(v);
    return truncated < v ? truncated + 1 : truncated;
}

}  // namespace raster
