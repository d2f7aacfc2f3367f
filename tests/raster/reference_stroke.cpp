// The wide stroke as it was first written, kept as the definition of the
// pixels a round pen lights: the differential test holds wide_stroke.cpp to
// it on random input. It makes the same capsules (raster/capsule.h) and
// differs in how it goes through them: every active capsule is cut on
// every row it covers, and each row's column ranges are sorted and merged
// afresh.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "raster/capsule.h"
#include "raster/geometry.h"
#include "reference_scanline.h"

namespace raster::reference {

using namespace stroking;

void strokeWide(Canvas canvas, std::span<const Contour> contours, double width, Pixel colour) {
    if (!(width > 0) || canvas.width <= 0 || canvas.height <= 0) return;
    const double radius = width / 2;

    std::vector<Capsule> capsules;
    addCapsules(capsules, canvas, contours, radius);
    if (capsules.empty()) return;
    std::sort(capsules.begin(), capsules.end(),
              [](const Capsule& p, const Capsule& q) { return p.firstRow < q.firstRow; });

    std::vector<const Capsule*> active;
    std::vector<ColumnRange> ranges;
    std::size_t next = 0;
    int y = capsules.front().firstRow;
    while (y < canvas.bottom() && (next < capsules.size() || !active.empty())) {
        if (active.empty()) y = std::max(y, capsules[next].firstRow);
        while (next < capsules.size() && capsules[next].firstRow == y)
            active.push_back(&capsules[next++]);
        std::erase_if(active, [y](const Capsule* capsule) { return capsule->endRow <= y; });

        ranges.clear();
        for (const Capsule* capsule : active) {
            const Interval cut = capsule->cutAt(y);
            if (cut.empty()) continue;
            const ColumnRange range{firstIndexAtOrAfter(cut.left, canvas.left, canvas.right()),
                                    firstIndexAtOrAfter(cut.right, canvas.left, canvas.right())};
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

}  // namespace raster::reference
