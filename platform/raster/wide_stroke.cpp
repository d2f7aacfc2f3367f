// Scanline stroking with a round pen, and the one-pixel pen on top of drawLine.
//
// The round pen's joins and caps come from nothing but the discs at the
// segments' ends; there is no offsetting of curves, no other join or cap, and
// no anti-aliasing.
//
// Pipeline of the wide stroke, in order:
//   1. Turn every segment (with the closing one of a closed contour) into a
//      capsule, the segment grown by the pen's radius, after cutting off the
//      part of the segment beyond the pen's reach of the 32-bit coordinate
//      range and dropping segments with nothing left; note each capsule's
//      canvas rows [ceil(top), ceil(bottom)), half-open so that the flat
//      bottom edge of a horizontal capsule is out and its flat top edge in.
//   2. For each capsule in the order of the outline, and each canvas row it
//      covers, cut from the row the interval [left, right] that the capsule
//      covers, kept as the columns [ceil(left), ceil(right)) clipped to the
//      canvas.
//   3. Join that column range to the range its row got last when the two
//      meet, as those of consecutive capsules mostly do, or else keep it as
//      a range of its own.
//   4. Paint every range kept. Ranges of different passages of the outline
//      through a row may overlap; their common pixels are painted twice.
//
// The time is the number of segments plus, for each capsule, the rows it
// covers, plus the painted pixels; the canvas alone bounds the rows and
// columns. The working vectors are kept from call to call (one set per
// thread), so a frame's stroke allocates nothing.
//
// Pipeline of the one-pixel pen, for each segment: cut it back to the 32-bit
// range if it reaches beyond, round both ends, and draw it with drawLine.
#include "raster/wide_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "raster/canvas.h"
#include "raster/geometry.h"
#include "raster/line.h"

namespace raster {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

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
bool clipToBox(PointD& a, PointD& b, const Box& box) {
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

// The column ranges the capsules cut from the rows, gathered capsule by
// capsule. A range that meets the one its row got last joins it: consecutive
// capsules of a figure overlap on most of their rows, so a row ends up with
// about one range for each time the outline passes through it, however many
// short segments make that passage. The ranges are painted as they are,
// unsorted: where two passages of the outline overlap, their common pixels
// are painted twice, with the same colour, which is cheaper than sorting and
// merging every row's ranges to avoid it.
//
// Painting is what ends a range, and painting again is harmless, so when the
// ranges kept grow to kMaxKept, as a long zigzag of segments across many rows
// can make them, they are painted and forgotten, and the memory stays bounded
// whatever the figure.
class RowRanges {
  public:
    // Empties the rows [top, bottom) of the canvas.
    void start(const Canvas& canvas, Pixel colour, int top, int bottom) {
        canvas_ = canvas;
        colour_ = colour;
        top_ = top;
        latest_.assign(static_cast<std::size_t>(bottom - top), kNone);
        ranges_.clear();
    }

    void add(int y, ColumnRange range) {
        if (range.begin >= range.end) return;
        int& latest = latest_[static_cast<std::size_t>(y - top_)];
        if (latest != kNone) {
            Entry& last = ranges_[static_cast<std::size_t>(latest)];
            if (range.begin <= last.end && last.begin <= range.end) {
                last.begin = std::min(last.begin, range.begin);
                last.end = std::max(last.end, range.end);
                return;
            }
        }
        if (ranges_.size() == kMaxKept) {
            paint();
            std::fill(latest_.begin(), latest_.end(), kNone);
        }
        latest = static_cast<int>(ranges_.size());
        ranges_.push_back({y, range.begin, range.end});
    }

    // Paints the ranges kept and forgets them.
    void paint() {
        for (const Entry& entry : ranges_)
            fillSpan(canvas_.row(entry.y), entry.begin, entry.end, colour_);
        ranges_.clear();
    }

  private:
    static constexpr int kNone = -1;
    static constexpr std::size_t kMaxKept = 1 << 16;
    struct Entry {
        int y;
        int begin;
        int end;
    };

    Canvas canvas_;
    Pixel colour_ = 0;
    int top_ = 0;
    std::vector<int> latest_;  // per row, the index of its latest range or kNone
    std::vector<Entry> ranges_;
};

// What one stroke works in, kept between calls so that a frame's stroke does
// not allocate.
struct Scratch {
    std::vector<Capsule> capsules;
    RowRanges rows;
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
bool addCapsule(std::vector<Capsule>& capsules, Canvas canvas, PointD a, PointD b, double radius,
                bool discAtA) {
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

// Rounds half up rather than away from zero, so that moving a figure by whole
// pixels moves its pixels by the same amount on both sides of zero.
std::int32_t roundToInt(double v) {
    return static_cast<std::int32_t>(std::floor(v + 0.5));
}

// A segment reaching beyond the range whose rounding fits in 32 bits is cut
// back to it, since drawLine takes 32-bit end points.
void drawThinSegment(Canvas canvas, PointD a, PointD b, Pixel colour) {
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    if (!isFinite(a) || !isFinite(b) || !clipToBox(a, b, {kLow, kLow, kHigh, kHigh})) return;
    drawLine(canvas, {roundToInt(a.x), roundToInt(a.y)}, {roundToInt(b.x), roundToInt(b.y)},
             colour);
}

}  // namespace

void strokeWide(Canvas canvas, std::span<const Contour> contours, double width, Pixel colour) {
    if (!(width > 0) || canvas.width <= 0 || canvas.height <= 0) return;
    const double radius = width / 2;

    thread_local Scratch scratch;
    std::vector<Capsule>& capsules = scratch.capsules;
    capsules.clear();
    for (const Contour& contour : contours) {
        const std::vector<PointD>& points = contour.points;
        bool jointDone = false;
        for (std::size_t i = 1; i < points.size(); ++i)
            jointDone = addCapsule(capsules, canvas, points[i - 1], points[i], radius, !jointDone);
        if (contour.closed && points.size() > 1)
            addCapsule(capsules, canvas, points.back(), points.front(), radius, !jointDone);
    }
    if (capsules.empty()) return;

    int top = canvas.bottom(), bottom = canvas.top;
    for (const Capsule& capsule : capsules) {
        top = std::min(top, capsule.firstRow);
        bottom = std::max(bottom, capsule.endRow);
    }
    RowRanges& rows = scratch.rows;
    rows.start(canvas, colour, top, bottom);
    for (const Capsule& capsule : capsules)
        for (int y = capsule.firstRow; y < capsule.endRow; ++y) {
            const Interval cut = capsule.cutAt(y);
            if (cut.empty()) continue;
            rows.add(y, {firstIndexAtOrAfter(cut.left, canvas.left, canvas.right()),
                         firstIndexAtOrAfter(cut.right, canvas.left, canvas.right())});
        }
    rows.paint();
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
