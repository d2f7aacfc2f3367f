// Scanline stroking with a round pen, and the one-pixel pen on top of drawLine.
//
// Pipeline of the wide stroke, in order:
//   1. Turn every segment (with the closing one of a closed contour) into a
//      capsule, the segment grown by the pen's radius; drop capsules whose
//      bounding box misses the canvas and note each one's canvas rows
//      [firstRow, endRow).
//   2. Sort the capsules by their first row.
//   3. For each canvas row that some capsule covers, update the active
//      capsules and cut from the row the interval [left, right] that each
//      one covers, as the columns [ceil(left), ceil(right)) clipped to the
//      canvas.
//   4. Sort those column ranges, merge the overlapping ones and paint them, so
//      every pixel of the row is painted at most once.
//
// The time is the number of segments plus, for each covered row, its active
// capsules and painted pixels; the canvas alone bounds the rows and columns.
#include "raster/wide_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "raster/line.h"

namespace raster {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool isFinite(PointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The first canvas row or column at or after v, as a count in [0, limit].
int firstIndexAtOrAfter(double v, int limit) {
    if (!(v > 0)) return 0;
    if (v >= limit) return limit;
    return static_cast<int>(std::ceil(v));
}

struct Interval {
    double left = kInfinity;
    double right = -kInfinity;

    bool empty() const { return !(left <= right); }
    void include(double l, double r) {
        left = std::min(left, l);
        right = std::max(right, r);
    }
};

// The points within `radius` of the segment from a to b. A capsule is convex,
// so a row meets it in one interval: the union of what the row cuts from the
// two end discs and from the rectangle swept along the segment.
struct Capsule {
    PointD a;
    PointD b;
    int firstRow;
    int endRow;

    Interval cutAt(double y, double radius) const {
        Interval cut;
        addDisc(cut, a, y, radius);
        addDisc(cut, b, y, radius);
        addRectangle(cut, y, radius);
        return cut;
    }

private:
    static void addDisc(Interval& cut, PointD centre, double y, double radius) {
        const double dy = y - centre.y;
        const double halfSquared = radius * radius - dy * dy;
        if (halfSquared < 0) return;
        const double half = std::sqrt(halfSquared);
        cut.include(centre.x - half, centre.x + half);
    }

    // The rectangle is where the band |cross(p - a, d)| <= radius |d| about
    // the segment's line meets the slab 0 <= dot(p - a, d) <= |d|^2 across
    // it. Products come before divisions so that a row through pixel centres
    // and an integer segment give exact bounds where exactness is possible.
    void addRectangle(Interval& cut, double y, double radius) const {
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double lengthSquared = dx * dx + dy * dy;
        if (!(lengthSquared > 0)) return;
        const double ry = y - a.y;

        double bandLeft = -kInfinity, bandRight = kInfinity;
        if (dy != 0) {
            const double centre = a.x + (ry * dx) / dy;
            const double half = (radius * std::sqrt(lengthSquared)) / std::abs(dy);
            bandLeft = centre - half;
            bandRight = centre + half;
        } else if (std::abs(ry) > radius) {
            return;
        }

        double slabLeft = -kInfinity, slabRight = kInfinity;
        const double along = ry * dy;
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

void addCapsule(std::vector<Capsule>& capsules, Canvas canvas, PointD a, PointD b, double radius) {
    if (!isFinite(a) || !isFinite(b)) return;
    if (std::max(a.x, b.x) + radius < 0 || std::min(a.x, b.x) - radius > canvas.width) return;
    Capsule capsule{a, b, firstIndexAtOrAfter(std::min(a.y, b.y) - radius, canvas.height),
                    firstIndexAtOrAfter(std::max(a.y, b.y) + radius, canvas.height)};
    if (capsule.firstRow < capsule.endRow) capsules.push_back(capsule);
}

// Rounds half up rather than away from zero, so that moving a figure by whole
// pixels moves its pixels by the same amount on both sides of zero.
std::int32_t roundToInt(double v) { return static_cast<std::int32_t>(std::floor(v + 0.5)); }

// Cuts the segment back to the box of points whose rounding fits in 32 bits,
// by the parametric clipping of each coordinate in turn. Returns false when
// nothing of it is left.
bool clipTo32Bits(PointD& a, PointD& b) {
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    const auto inside = [&](PointD p) {
        return p.x >= kLow && p.x <= kHigh && p.y >= kLow && p.y <= kHigh;
    };
    if (inside(a) && inside(b)) return true;

    double tEnter = 0, tLeave = 1;
    const double starts[2] = {a.x, a.y};
    const double deltas[2] = {b.x - a.x, b.y - a.y};
    for (int axis = 0; axis < 2; ++axis) {
        const double start = starts[axis];
        const double delta = deltas[axis];
        if (delta == 0) {
            if (start < kLow || start > kHigh) return false;
            continue;
        }
        double tLow = (kLow - start) / delta;
        double tHigh = (kHigh - start) / delta;
        if (tLow > tHigh) std::swap(tLow, tHigh);
        tEnter = std::max(tEnter, tLow);
        tLeave = std::min(tLeave, tHigh);
    }
    if (!(tEnter <= tLeave)) return false;
    const PointD from = a;
    const auto at = [&](double t) {
        return PointD{std::clamp(from.x + t * deltas[0], kLow, kHigh),
                      std::clamp(from.y + t * deltas[1], kLow, kHigh)};
    };
    // An end already inside stays exactly where it is.
    if (tEnter > 0) a = at(tEnter);
    if (tLeave < 1) b = at(tLeave);
    return true;
}

void drawThinSegment(Canvas canvas, PointD a, PointD b, Pixel colour) {
    if (!isFinite(a) || !isFinite(b) || !clipTo32Bits(a, b)) return;
    drawLine(canvas, {roundToInt(a.x), roundToInt(a.y)}, {roundToInt(b.x), roundToInt(b.y)},
             colour);
}

}  // namespace

void strokeWide(Canvas canvas, std::span<const Contour> contours, double width, Pixel colour) {
    if (!(width > 0) || canvas.width <= 0 || canvas.height <= 0) return;
    const double radius = width / 2;

    std::vector<Capsule> capsules;
    for (const Contour& contour : contours) {
        const std::vector<PointD>& points = contour.points;
        for (std::size_t i = 1; i < points.size(); ++i)
            addCapsule(capsules, canvas, points[i - 1], points[i], radius);
        if (contour.closed && points.size() > 1)
            addCapsule(capsules, canvas, points.back(), points.front(), radius);
    }
    if (capsules.empty()) return;
    std::sort(capsules.begin(), capsules.end(),
              [](const Capsule& p, const Capsule& q) { return p.firstRow < q.firstRow; });

    std::vector<const Capsule*> active;
    std::vector<ColumnRange> ranges;
    std::size_t next = 0;
    int y = capsules.front().firstRow;
    while (y < canvas.height && (next < capsules.size() || !active.empty())) {
        if (active.empty()) y = std::max(y, capsules[next].firstRow);
        while (next < capsules.size() && capsules[next].firstRow == y)
            active.push_back(&capsules[next++]);
        std::erase_if(active, [y](const Capsule* capsule) { return capsule->endRow <= y; });

        ranges.clear();
        for (const Capsule* capsule : active) {
            const Interval cut = capsule->cutAt(y, radius);
            if (cut.empty()) continue;
            const ColumnRange range{firstIndexAtOrAfter(cut.left, canvas.width),
                                    firstIndexAtOrAfter(cut.right, canvas.width)};
            if (range.begin < range.end) ranges.push_back(range);
        }
        std::sort(ranges.begin(), ranges.end(),
                  [](const ColumnRange& p, const ColumnRange& q) { return p.begin < q.begin; });

        Pixel* row = canvas.row(y);
        std::size_t i = 0;
        while (i < ranges.size()) {
            const int begin = ranges[i].begin;
            int end = ranges[i].end;
            for (++i; i < ranges.size() && ranges[i].begin <= end; ++i)
                end = std::max(end, ranges[i].end);
            std::fill(row + begin, row + end, colour);
        }
        ++y;
    }
}

void strokeThin(Canvas canvas, std::span<const Contour> contours, Pixel colour) {
    for (const Contour& contour : contours) {
        const std::vector<PointD>& points = contour.points;
        for (std::size_t i = 1; i < points.size(); ++i)
            drawThinSegment(canvas, points[i - 1], points[i], colour);
        if (contour.closed && points.size() > 1)
            drawThinSegment(canvas, points.back(), points.front(), colour);
    }
}

}  // namespace raster
