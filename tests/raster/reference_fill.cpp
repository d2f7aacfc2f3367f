// The polygon fill as it was first written, kept as the definition of the
// pixels a fill lights: the differential test holds polygon_fill.cpp to it
// on random input. Every crossing is computed in long double and every
// row's crossings are sorted afresh.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "raster/geometry.h"
#include "reference_scanline.h"

namespace raster::reference {
namespace {

// Every crossing in long double: with a 64-bit significand the product in
// crossingAt is exact for 32-bit vertices, so an exact crossing is computed
// exactly, and the wider exponent keeps the product finite.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "the reference fill needs long double with at least a 64-bit significand");

struct Edge {
    long double xTop;
    long double yTop;
    long double dx;
    long double dy;  // Always positive: the edge runs downwards.
    int firstRow;
    int endRow;
    int direction;  // +1 when the contour runs down this edge, -1 when up.

    long double crossingAt(int y) const { return xTop + ((y - yTop) * dx) / dy; }
    int columnAt(int y, int lo, int hi) const { return firstIndexAtOrAfter(crossingAt(y), lo, hi); }
};

struct Crossing {
    int column;  // the first column at or after the crossing
    int direction;
};

void addEdge(std::vector<Edge>& edges, Canvas canvas, PointD from, PointD to) {
    if (from.y == to.y) return;
    const int direction = from.y < to.y ? 1 : -1;
    const PointD top = direction > 0 ? from : to;
    const PointD bottom = direction > 0 ? to : from;

    // Only the crossings left of a pixel decide whether it is inside, so an
    // edge lying entirely right of the canvas cannot change any canvas pixel.
    if (std::min(top.x, bottom.x) >= canvas.right()) return;

    const Edge edge{top.x,
                    top.y,
                    static_cast<long double>(bottom.x) - top.x,
                    static_cast<long double>(bottom.y) - top.y,
                    firstIndexAtOrAfter(top.y, canvas.top, canvas.bottom()),
                    firstIndexAtOrAfter(bottom.y, canvas.top, canvas.bottom()),
                    direction};
    if (edge.firstRow < edge.endRow) edges.push_back(edge);
}

void paintSpan(Pixel* row, int begin, int end, Pixel colour) {
    if (begin < end) std::fill(row + begin, row + end, colour);
}

// Paints the spans of one row from its crossings, sorted by column. The
// edges right of the canvas were dropped, so a span still open after the
// last crossing runs to the canvas's right side. Crossings that share a
// column may come in either order: the spans between them are empty.
void paintRow(Pixel* row, const Canvas& canvas, const std::vector<Crossing>& crossings,
              FillRule rule, Pixel colour) {
    const int beyondRight = canvas.right();
    if (rule == FillRule::EvenOdd) {
        for (std::size_t i = 0; i < crossings.size(); i += 2) {
            const int right = i + 1 < crossings.size() ? crossings[i + 1].column : beyondRight;
            paintSpan(row, crossings[i].column, right, colour);
        }
        return;
    }
    int winding = 0;
    int spanStart = 0;
    for (const Crossing& crossing : crossings) {
        const int before = winding;
        winding += crossing.direction;
        if (before == 0)
            spanStart = crossing.column;
        else if (winding == 0)
            paintSpan(row, spanStart, crossing.column, colour);
    }
    if (winding != 0) paintSpan(row, spanStart, beyondRight, colour);
}

}  // namespace

void fillPolygon(Canvas canvas, std::span<const Contour> contours, FillRule rule, Pixel colour) {
    if (canvas.width <= 0 || canvas.height <= 0) return;

    std::vector<Edge> edges;
    for (const Contour& contour : contours) {
        const std::vector<PointD>& points = contour.points;
        if (points.size() < 2 || !std::all_of(points.begin(), points.end(), isFinite)) continue;
        for (std::size_t i = 0; i < points.size(); ++i)
            addEdge(edges, canvas, points[i], points[(i + 1) % points.size()]);
    }
    if (edges.empty()) return;
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });

    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    std::size_t next = 0;
    int y = edges.front().firstRow;
    while (y < canvas.bottom() && (next < edges.size() || !active.empty())) {
        // With nothing active, rows up to the next edge are empty: jump over them.
        if (active.empty()) y = std::max(y, edges[next].firstRow);
        while (next < edges.size() && edges[next].firstRow == y) active.push_back(&edges[next++]);
        std::erase_if(active, [y](const Edge* edge) { return edge->endRow <= y; });

        crossings.clear();
        for (const Edge* edge : active)
            crossings.push_back({edge->columnAt(y, canvas.left, canvas.right()), edge->direction});
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.column < b.column; });
        paintRow(canvas.row(y), canvas, crossings, rule, colour);
        ++y;
    }
}

}  // namespace raster::reference
