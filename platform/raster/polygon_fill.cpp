// Scanline polygon fill with the top-left rule, clipped to the canvas.
//
// It paints whole pixels in one colour: no coverage, no anti-aliasing, no
// patterns.
//
// Pipeline, in order:
//   1. Turn every contour into edges running downwards, dropping horizontal
//      edges, edges whose rows miss the canvas and edges wholly to the right
//      of it, and noting each edge's canvas rows [firstRow, endRow).
//   2. List the edges by their first row.
//   3. For each canvas row that some edge covers, update the active edges and
//      compute the first column at or after each one's crossing.
//   4. Put the active edges in order of those columns (insertion sort: the
//      order of the row above is nearly right) and turn them into spans by
//      the fill rule.
//   5. Paint each span's columns [ceil(xl), ceil(xr)), clipped to the canvas.
//
// Only canvas rows are visited and only canvas columns painted, so the time is
// the number of edges plus the covered canvas rows times the active edges,
// whatever the size of the polygon. The working vectors are kept from call
// to call (one set per thread), so a frame's fill allocates nothing.
#include "raster/polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "raster/geometry.h"

namespace raster {
namespace {

// A crossing lying exactly on a pixel centre must be computed exactly for the
// top-left rule to decide it. With a 64-bit significand, the product in
// Edge::crossingAt is exact for vertices that are 32-bit integers, so the
// quotient, and with it the crossing, is exact whenever the true crossing is
// an integer. The wider exponent also keeps the product finite for any pair
// of finite doubles. Its slower division costs little: measured, the fill's
// time goes to painting and bookkeeping.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "polygon_fill needs long double with at least a 64-bit significand");

struct Edge {
    long double xTop;
    long double yTop;
    long double dx;
    long double dy;  // Always positive: the edge runs downwards.
    // The same in double, for the rows where double decides as well (see
    // columnAt): the top and the change in x per row.
    double xTopD;
    double yTopD;
    double slopeD;
    int firstRow;
    int endRow;
    int direction;  // +1 when the contour runs down this edge, -1 when up.
    // False for edges too far out for double to decide, and for those so
    // nearly flat that their slope overflows.
    bool nearby;

    // The x where the edge crosses the row through pixel centres at y. The
    // product comes first so that an exact crossing is not spoiled by
    // rounding an intermediate ratio.
    long double crossingAt(int y) const { return xTop + ((y - yTop) * dx) / dy; }

    // The first column at or after the crossing, in [lo, hi]. It depends on
    // nothing but the ceiling of the crossing, so any estimate that is known
    // to lie on the same side of every integer gives the same column.
    //
    // Within a million pixels of the origin, the estimate in double with the
    // slope worked out once is within 2e-9 of the true crossing: the row lies
    // between the edge's ends, so the product is at most |dx| <= 2e6, and it
    // carries five roundings of one part in 2^53 (the two differences, the
    // slope, the rise and the product), the sum one more on at most 3e6. The
    // long double crossing is closer still. So when the estimate lies
    // further than 1e-6 from every integer, both give the same column, and
    // only crossings that close to a column boundary need the long double
    // division, which the inner loop would otherwise spend its time on.
    int columnAt(int y, int lo, int hi) const {
        if (nearby) {
            const double x = xTopD + (y - yTopD) * slopeD;
            // |x| is well inside the range of long long here, and a double
            // minus its truncation is exact.
            const double fraction = std::abs(x - static_cast<double>(static_cast<long long>(x)));
            if (fraction > 1e-6 && fraction < 1 - 1e-6) return firstIndexAtOrAfter(x, lo, hi);
        }
        return firstIndexAtOrAfter(crossingAt(y), lo, hi);
    }
};

// An edge that crosses the current row, with the first column at or after
// its crossing.
struct ActiveEdge {
    int column;
    int direction;
    const Edge* edge;
};

// What one fill works in, kept between calls so that a frame's fill does not
// allocate.
struct Scratch {
    std::vector<Edge> edges;
    // The edges that start on each row, as lists threaded through the
    // edges' indices: firstOnRow[row - top] is the first edge starting on
    // that row (kNoEdge when none), nextOnRow[edge] the one after it.
    std::vector<int> firstOnRow;
    std::vector<int> nextOnRow;
    std::vector<ActiveEdge> active;
};

constexpr int kNoEdge = -1;

void addEdge(std::vector<Edge>& edges, Canvas canvas, PointD from, PointD to) {
    if (from.y == to.y) return;
    const int direction = from.y < to.y ? 1 : -1;
    const PointD top = direction > 0 ? from : to;
    const PointD bottom = direction > 0 ? to : from;

    // Only the crossings left of a pixel decide whether it is inside, so an
    // edge lying entirely right of the canvas cannot change any canvas pixel.
    if (std::min(top.x, bottom.x) >= canvas.right()) return;

    constexpr double kNearby = 1e6;
    const double slope = (bottom.x - top.x) / (bottom.y - top.y);
    const Edge edge{top.x,
                    top.y,
                    static_cast<long double>(bottom.x) - top.x,
                    static_cast<long double>(bottom.y) - top.y,
                    top.x,
                    top.y,
                    slope,
                    firstIndexAtOrAfter(top.y, canvas.top, canvas.bottom()),
                    firstIndexAtOrAfter(bottom.y, canvas.top, canvas.bottom()),
                    direction,
                    std::abs(top.x) < kNearby && std::abs(top.y) < kNearby &&
                        std::abs(bottom.x) < kNearby && std::abs(bottom.y) < kNearby &&
                        std::isfinite(slope)};
    if (edge.firstRow < edge.endRow) edges.push_back(edge);
}

// Orders the active edges by column. Between one row and the next the
// columns move little, so they are nearly in order already and an insertion
// sort is quickest; but that is quadratic at worst, so a row with more than
// a few dozen edges takes the general sort.
void sortByColumn(std::vector<ActiveEdge>& active) {
    constexpr std::size_t kInsertionSortLimit = 32;
    if (active.size() > kInsertionSortLimit) {
        std::sort(active.begin(), active.end(),
                  [](const ActiveEdge& a, const ActiveEdge& b) { return a.column < b.column; });
        return;
    }
    for (std::size_t i = 1; i < active.size(); ++i) {
        // The columns were just stored one by one: reading an edge whole
        // before its store is done stalls the load, so only the columns are
        // read until one is out of place, which is rare.
        if (active[i - 1].column <= active[i].column) continue;
        const ActiveEdge moving = active[i];
        std::size_t j = i;
        for (; j > 0 && active[j - 1].column > moving.column; --j) active[j] = active[j - 1];
        active[j] = moving;
    }
}

// Paints the spans of one row from its crossings, sorted by column. The
// edges right of the canvas were dropped, so a span still open after the
// last crossing runs to the canvas's right side. Crossings that share a
// column may come in either order: the spans between them are empty.
void paintRow(Pixel* row, const Canvas& canvas, const std::vector<ActiveEdge>& crossings,
              FillRule rule, Pixel colour) {
    const int beyondRight = canvas.right();
    if (rule == FillRule::EvenOdd) {
        for (std::size_t i = 0; i < crossings.size(); i += 2) {
            const int right = i + 1 < crossings.size() ? crossings[i + 1].column : beyondRight;
            fillSpan(row, crossings[i].column, right, colour);
        }
        return;
    }
    int winding = 0;
    int spanStart = 0;
    for (const ActiveEdge& crossing : crossings) {
        const int before = winding;
        winding += crossing.direction;
        if (before == 0)
            spanStart = crossing.column;
        else if (winding == 0)
            fillSpan(row, spanStart, crossing.column, colour);
    }
    if (winding != 0) fillSpan(row, spanStart, beyondRight, colour);
}

}  // namespace

void fillPolygon(Canvas canvas, std::span<const Contour> contours, FillRule rule, Pixel colour) {
    if (canvas.width <= 0 || canvas.height <= 0) return;

    thread_local Scratch scratch;
    std::vector<Edge>& edges = scratch.edges;
    edges.clear();
    for (const Contour& contour : contours) {
        const std::vector<PointD>& points = contour.points;
        if (points.size() < 2 || !std::all_of(points.begin(), points.end(), isFinite)) continue;
        for (std::size_t i = 0; i < points.size(); ++i)
            addEdge(edges, canvas, points[i], points[(i + 1) % points.size()]);
    }
    if (edges.empty()) return;
    // The edges by first row, without sorting: one list per row.
    // lastRow is the last row on which an edge starts.
    int top = canvas.bottom(), bottom = canvas.top, lastRow = canvas.top;
    for (const Edge& edge : edges) {
        top = std::min(top, edge.firstRow);
        bottom = std::max(bottom, edge.endRow);
        lastRow = std::max(lastRow, edge.firstRow);
    }
    std::vector<int>& firstOnRow = scratch.firstOnRow;
    std::vector<int>& nextOnRow = scratch.nextOnRow;
    firstOnRow.assign(static_cast<std::size_t>(bottom - top), kNoEdge);
    nextOnRow.resize(edges.size());
    for (std::size_t i = edges.size(); i-- > 0;) {
        int& first = firstOnRow[static_cast<std::size_t>(edges[i].firstRow - top)];
        nextOnRow[i] = first;
        first = static_cast<int>(i);
    }

    std::vector<ActiveEdge>& active = scratch.active;
    active.clear();
    int y = top;
    while (y < bottom && (y <= lastRow || !active.empty())) {
        // With nothing active, rows up to the next edge are empty: jump over them.
        if (active.empty())
            while (firstOnRow[static_cast<std::size_t>(y - top)] == kNoEdge) ++y;
        for (int i = firstOnRow[static_cast<std::size_t>(y - top)]; i != kNoEdge;
             i = nextOnRow[static_cast<std::size_t>(i)]) {
            const Edge& edge = edges[static_cast<std::size_t>(i)];
            active.push_back({0, edge.direction, &edge});
        }
        std::erase_if(active, [y](const ActiveEdge& a) { return a.edge->endRow <= y; });

        for (ActiveEdge& a : active) a.column = a.edge->columnAt(y, canvas.left, canvas.right());
        sortByColumn(active);
        paintRow(canvas.row(y), canvas, active, rule, colour);
        ++y;
    }
}

}  // namespace raster
