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
#include "raster/capsule.h"
#include "raster/geometry.h"
#include "raster/line.h"

namespace raster {
namespace {

using namespace stroking;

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
    addCapsules(capsules, canvas, contours, radius);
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
