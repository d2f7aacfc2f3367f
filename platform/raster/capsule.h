// The round pen's capsules, which the wide stroke is made of: a segment
// grown by the pen's radius, the rows it covers and the interval it covers
// on each of them. Internal to the rasterizer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "raster/canvas.h"
#include "raster/geometry.h"

namespace raster::stroking {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Interval {
    double left = kInfinity;
    double right = -kInfinity;

    bool empty() const { return !(left <= right); }
    void include(double l, double r) {
        left = std::min(left, l);
        right = std::max(right, r);
    }
};

// An axis-aligned box, [left, right] x [top, bottom].
struct Box {
    double left;
    double top;
    double right;
    double bottom;

    bool contains(PointD p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
};

// Cuts the segment back to the part inside the box; an end inside the box
// stays exactly where it is. Returns false when nothing is left. Each step
// moves one outside end onto the first side it is beyond, setting that
// coordinate to the side exactly and interpolating the other, so a
// horizontal or vertical segment keeps its exact row or column however far
// its ends are. Differences are taken in halves so that ends near the limits
// of double do not overflow.
inline bool clipToBox(PointD& a, PointD& b, const Box& box) {
    enum : unsigned { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };
    const auto outside = [&](PointD p) {
        return (p.x < box.left    ? kLeft
                : p.x > box.right ? kRight
                                  : 0u) |
               (p.y < box.top      ? kAbove
                : p.y > box.bottom ? kBelow
                                   : 0u);
    };
    unsigned outsideA = outside(a), outsideB = outside(b);
    // Each end needs at most two steps; rounding may add one more.
    for (int step = 0; step < 6 && (outsideA | outsideB) != 0; ++step) {
        if ((outsideA & outsideB) != 0) return false;
        const bool moveA = outsideA != 0;
        PointD& p = moveA ? a : b;
        const PointD q = moveA ? b : a;
        const unsigned sides = moveA ? outsideA : outsideB;
        const double halfDx = 0.5 * q.x - 0.5 * p.x;
        const double halfDy = 0.5 * q.y - 0.5 * p.y;
        if ((sides & (kLeft | kRight)) != 0) {
            const double x = (sides & kLeft) != 0 ? box.left : box.right;
            p = {x, p.y + (x - p.x) / halfDx * halfDy};
        } else {
            const double y = (sides & kAbove) != 0 ? box.top : box.bottom;
            p = {p.x + (y - p.y) / halfDy * halfDx, y};
        }
        (moveA ? outsideA : outsideB) = outside(p);
    }
    // Ends near the limits of double can still interpolate to infinity or
    // NaN; such a segment is dropped.
    return (outsideA | outsideB) == 0 && isFinite(a) && isFinite(b);
}

// The points within `radius` of the segment from a to b. A capsule is convex,
// so a row meets it in one interval: the union of what the row cuts from the
// two end discs and from the rectangle swept along the segment. What does not
// depend on the row is worked out once, when the capsule is made.
struct Capsule {
    PointD a;
    PointD b;
    double radius;
    double dx;
    double dy;
    double lengthSquared;
    // Half the width, along a row, of the band within `radius` of the
    // segment's line; only for segments that are not horizontal.
    double bandHalfWidth;
    int firstRow;
    int endRow;
    // Consecutive segments of a figure share their joint's disc; only the
    // first capsule of a run has its own disc at a, the rest take it from
    // the capsule before (whose b it is), which paints the same pixels.
    bool discAtA = true;

    static Capsule make(PointD a, PointD b, double radius, int canvasTop, int canvasBottom) {
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double lengthSquared = dx * dx + dy * dy;
        return {a,
                b,
                radius,
                dx,
                dy,
                lengthSquared,
                dy != 0 ? (radius * std::sqrt(lengthSquared)) / std::abs(dy) : 0,
                firstIndexAtOrAfter(std::min(a.y, b.y) - radius, canvasTop, canvasBottom),
                firstIndexAtOrAfter(std::max(a.y, b.y) + radius, canvasTop, canvasBottom)};
    }

    Interval cutAt(double y) const {
        Interval cut;
        if (discAtA) addDisc(cut, a, y);
        addDisc(cut, b, y);
        addRectangle(cut, y);
        return cut;
    }

  private:
    void addDisc(Interval& cut, PointD centre, double y) const {
        const double rise = y - centre.y;
        const double halfSquared = radius * radius - rise * rise;
        if (halfSquared < 0) return;
        const double half = std::sqrt(halfSquared);
        cut.include(centre.x - half, centre.x + half);
    }

    // The rectangle is where the band |cross(p - a, d)| <= radius |d| about
    // the segment's line meets the slab 0 <= dot(p - a, d) <= |d|^2 across
    // it. Products come before divisions so that a row through pixel centres
    // and an integer segment give exact bounds where exactness is possible.
    void addRectangle(Interval& cut, double y) const {
        if (!(lengthSquared > 0)) return;
        const double rise = y - a.y;

        double bandLeft = -kInfinity, bandRight = kInfinity;
        if (dy != 0) {
            const double centre = a.x + (rise * dx) / dy;
            bandLeft = centre - bandHalfWidth;
            bandRight = centre + bandHalfWidth;
        } else if (std::abs(rise) > radius) {
            return;
        }

        double slabLeft = -kInfinity, slabRight = kInfinity;
        const double along = rise * dy;
        if (dx != 0) {
            const double u0 = -along / dx;
            const double u1 = (lengthSquared - along) / dx;
            slabLeft = a.x + std::min(u0, u1);
            slabRight = a.x + std::max(u0, u1);
        } else if (along < 0 || along > lengthSquared) {
            return;
        }

        const double left = std::max(bandLeft, slabLeft);
        const double right = std::min(bandRight, slabRight);
        if (left <= right) cut.include(left, right);
    }
};

struct ColumnRange {
    int begin;
    int end;
};

// Only the part of the segment within the pen's reach of the 32-bit range,
// where every canvas lies, is kept: that keeps the arithmetic of the rest far
// from overflow. The cut must not depend on the canvas. It moves the ends by
// rounding, and a pixel centre exactly at the radius from the segment is
// decided by exact arithmetic, so a cut made closer to the canvas would
// paint such a pixel in a canvas and not in a part of it (or the other way
// round), and a paint clipped to its update region would differ from a
// whole one. Segments with 32-bit ends, all that device contexts draw, are
// never cut. Returns whether a capsule was added, so that the next segment
// knows whether the joint's disc is there already.
inline bool addCapsule(std::vector<Capsule>& capsules, Canvas canvas, PointD a, PointD b,
                       double radius, bool discAtA) {
    if (!isFinite(a) || !isFinite(b)) return false;
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    const double reach = radius + 1;
    if (!clipToBox(a, b, {kLow - reach, kLow - reach, kHigh + reach, kHigh + reach})) return false;
    Capsule capsule = Capsule::make(a, b, radius, canvas.top, canvas.bottom());
    capsule.discAtA = discAtA;
    if (capsule.firstRow < capsule.endRow) capsules.push_back(capsule);
    return true;
}

// The capsules of every segment of `contours` (with the closing one of a
// closed contour), in the outline's order; only the first capsule of each
// run of joined segments has its own disc at its start.
inline void addCapsules(std::vector<Capsule>& capsules, Canvas canvas,
                        std::span<const Contour> contours, double radius) {
    for (const Contour& contour : contours) {
        const std::vector<PointD>& points = contour.points;
        bool jointDone = false;
        for (std::size_t i = 1; i < points.size(); ++i)
            jointDone = addCapsule(capsules, canvas, points[i - 1], points[i], radius, !jointDone);
        if (contour.closed && points.size() > 1)
            addCapsule(capsules, canvas, points.back(), points.front(), radius, !jointDone);
    }
}

}  // namespace raster::stroking
