// Tests of fillPolygon: exact pixels for centres on edges (the top-left
// rule), both fill rules on overlapping figures, polygons that share edges,
// clipping of huge polygons, and random polygons against an independent
// point-in-polygon count; fillRect's clipping and the spans it paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry.h"
#include "raster/canvas.h"
#include "raster/polygon_fill.h"
#include "test_image.h"

namespace raster {
namespace {

using test::distanceToSegment;
using test::kInk;
using test::picture;
using test::TestImage;

// The corners run top left, top right, bottom right, bottom left. That order matters to the
// nonzero cases, where an inner figure's direction decides whether windings add up or cancel.
// Pixel centres lie at whole coordinates, so rectangle(1, 1, 5, 4) takes columns 1 to 4 and rows 1
// to 3: a centre on the left or top side is in, one on the right or bottom side is out.
Contour rectangle(double left, double top, double right, double bottom) {
    return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}, true};
}

// Compared whole with TestImage::ascii() of an 8 by 8 image, so it needs exactly eight rows of
// eight.
const std::string kEmpty8 = picture({
    "........",
    "........",
    "........",
    "........",
    "........",
    "........",
    "........",
    "........",
});
const std::string kFull8 = picture({
    "########",
    "########",
    "########",
    "########",
    "########",
    "########",
    "########",
    "########",
});

// One figure and the picture it must give. The three table tests that use it draw on an 8 by 8
// image, so `expected` has to have that size too.
struct FillCase {
    const char* name;
    std::vector<Contour> contours;
    FillRule rule;
    std::string expected;
};

// The tables put edges exactly on centres, where a slip of one comparison moves a whole line of
// pixels. In the first slanted case the right edge is x + y = 6: row 0 lights columns 0 to 5 and
// leaves out (6, 0), row 5 lights only column 0. The half-integer square has no centre on an edge:
// 0.5 to 3.5 holds columns 1 to 3, and 0.5 to 2.5 holds rows 1 and 2.
TEST(FillPolygon, CentresOnEdgesFollowTheTopLeftRule) {
    const FillCase cases[] = {
        {"integer square: left and top edges in, right and bottom out",
         {rectangle(1, 1, 5, 4)},
         FillRule::EvenOdd,
         picture({
             "........",
             ".####...",
             ".####...",
             ".####...",
             "........",
             "........",
             "........",
             "........",
         })},
        {"half-integer square covers the centres inside it",
         {rectangle(0.5, 0.5, 3.5, 2.5)},
         FillRule::EvenOdd,
         picture({
             "........",
             ".###....",
             ".###....",
             "........",
             "........",
             "........",
             "........",
             "........",
         })},
        {"slanted right edge through centres is out",
         {{{{0, 0}, {6, 0}, {0, 6}}, true}},
         FillRule::EvenOdd,
         picture({
             "######..",
             "#####...",
             "####....",
             "###.....",
             "##......",
             "#.......",
             "........",
             "........",
         })},
        {"slanted left edge through centres is in",
         {{{{0, 0}, {6, 0}, {6, 6}}, true}},
         FillRule::EvenOdd,
         picture({
             "######..",
             ".#####..",
             "..####..",
             "...###..",
             "....##..",
             ".....#..",
             "........",
             "........",
         })},
        {"diamond with corners on centres: top and right corners out, left in",
         {{{{3, 0}, {6, 3}, {3, 6}, {0, 3}}, true}},
         FillRule::EvenOdd,
         picture({
             "........",
             "..##....",
             ".####...",
             "######..",
             ".####...",
             "..##....",
             "........",
             "........",
         })},
        {"open contour is filled as if closed",
         {{{{0, 0}, {6, 0}, {6, 6}}, false}},
         FillRule::NonZero,
         picture({
             "######..",
             ".#####..",
             "..####..",
             "...###..",
             "....##..",
             ".....#..",
             "........",
             "........",
         })},
        {"collinear points fill nothing",
         {{{{1, 1}, {4, 4}, {6, 6}}, true}},
         FillRule::NonZero,
         kEmpty8},
        {"contour with a non-finite point is ignored, the others are not",
         {{{{0, 0}, {5, std::numeric_limits<double>::quiet_NaN()}, {0, 5}}, true},
          rectangle(1, 1, 3, 3)},
         FillRule::EvenOdd,
         picture({
             "........",
             ".##.....",
             ".##.....",
             "........",
             "........",
             "........",
             "........",
             "........",
         })},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(8, 8);
        fillPolygon(image.canvas(), c.contours, c.rule, kInk);
        EXPECT_EQ(image.ascii(), c.expected);
        EXPECT_TRUE(image.guardsIntact());
    }
}

// The two rules part only where the winding is even but not zero. Two nested squares drawn the
// same way wind 2 in the middle, which even-odd leaves out and nonzero fills; drawn opposite ways
// they wind 1 - 1 = 0 there, and both rules leave a hole.
TEST(FillPolygon, FillRulesDifferOnlyWhereFiguresOverlap) {
    const Contour outer = rectangle(0, 0, 8, 8);
    const Contour innerSameWay = rectangle(2, 2, 6, 6);
    // The corners of rectangle(2, 2, 6, 6) in the reverse order, so its winding cancels that of
    // `outer` instead of adding to it.
    const Contour innerOtherWay{{{2, 2}, {2, 6}, {6, 6}, {6, 2}}, true};
    // One contour that goes round the square and then round its middle again,
    // the same way, leaving a notch at the top left.
    const Contour windsTwice{
        {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 0}}, true};
    // The hole is columns 2 to 5 of rows 2 to 5: the inner square's left and top edges at 2 belong
    // to the hole, its right and bottom edges at 6 to the ring.
    const std::string withHole = picture({
        "########",
        "########",
        "##....##",
        "##....##",
        "##....##",
        "##....##",
        "########",
        "########",
    });
    // For windsTwice, rows 0 and 1 are bounded by x = 2 and x = 8, which leaves the notch in
    // columns 0 and 1. Rows 2 to 5 have left sides at 0 and 2 and right sides at 6 and 8, so
    // columns 2 to 5 wind twice and the columns beside them once. Only those middle columns differ
    // between the last two pictures.
    const FillCase cases[] = {
        {"nested, same direction, even-odd", {outer, innerSameWay}, FillRule::EvenOdd, withHole},
        {"nested, same direction, nonzero", {outer, innerSameWay}, FillRule::NonZero, kFull8},
        {"nested, opposite directions, even-odd",
         {outer, innerOtherWay},
         FillRule::EvenOdd,
         withHole},
        {"nested, opposite directions, nonzero",
         {outer, innerOtherWay},
         FillRule::NonZero,
         withHole},
        {"self-overlapping contour, even-odd",
         {windsTwice},
         FillRule::EvenOdd,
         picture({
             "..######",
             "..######",
             "##....##",
             "##....##",
             "##....##",
             "##....##",
             "########",
             "########",
         })},
        {"self-overlapping contour, nonzero",
         {windsTwice},
         FillRule::NonZero,
         picture({
             "..######",
             "..######",
             "########",
             "########",
             "########",
             "########",
             "########",
             "########",
         })},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(8, 8);
        fillPolygon(image.canvas(), c.contours, c.rule, kInk);
        EXPECT_EQ(image.ascii(), c.expected);
    }
}

TEST(FillPolygon, HugePolygonsAreClippedExactly) {
    // Both limits are exact in double, so the diagonal between (kMin, kMin) and (kMax, kMax) is
    // exactly x = y and meets the centre of each pixel on the canvas's diagonal.
    constexpr double kMin = INT32_MIN, kMax = INT32_MAX;
    // The first two triangles share that diagonal and their pictures are complements: the pixels
    // on it go to the triangle that has it as its left edge. The 1e300 figures lie beyond any
    // integer type, and a product of two such coordinates overflows even double to infinity, so
    // they also test that the crossing arithmetic copes with that range.
    const FillCase cases[] = {
        {"32-bit triangle whose diagonal x = y is a left edge",
         {{{{kMin, kMin}, {kMax, kMax}, {kMax, kMin}}, true}},
         FillRule::EvenOdd,
         picture({
             "########",
             ".#######",
             "..######",
             "...#####",
             "....####",
             ".....###",
             "......##",
             ".......#",
         })},
        {"32-bit triangle whose diagonal x = y is a right edge",
         {{{{kMin, kMin}, {kMax, kMax}, {kMin, kMax}}, true}},
         FillRule::NonZero,
         picture({
             "........",
             "#.......",
             "##......",
             "###.....",
             "####....",
             "#####...",
             "######..",
             "#######.",
         })},
        {"square partly left of and above the canvas",
         {rectangle(-5, -1e9, 3, 4)},
         FillRule::EvenOdd,
         picture({
             "###.....",
             "###.....",
             "###.....",
             "###.....",
             "........",
             "........",
             "........",
             "........",
         })},
        {"square beyond the bottom right corner",
         {rectangle(5, 5, 1e9, 1e9)},
         FillRule::EvenOdd,
         picture({
             "........",
             "........",
             "........",
             "........",
             "........",
             ".....###",
             ".....###",
             ".....###",
         })},
        {"square far beyond 32 bits covering the canvas",
         {rectangle(-1e300, -1e300, 1e300, 1e300)},
         FillRule::NonZero,
         kFull8},
        {"slanted square far beyond 32 bits covering the canvas",
         {{{{0, -1e300}, {1e300, 0}, {0, 1e300}, {-1e300, 0}}, true}},
         FillRule::EvenOdd,
         kFull8},
        {"square entirely right of the canvas",
         {rectangle(8, 0, 1e300, 8)},
         FillRule::EvenOdd,
         kEmpty8},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(8, 8);
        fillPolygon(image.canvas(), c.contours, c.rule, kInk);
        EXPECT_EQ(image.ascii(), c.expected);
        EXPECT_TRUE(image.guardsIntact());
    }
}

// Edges between 32-bit end points far outside the canvas, built to pass
// exactly through one pixel centre: that centre is in when the edge is the
// left side of the polygon and out when it is the right side. Any rounding
// in the crossing computation shows up here.
TEST(FillPolygon, LongEdgesThroughCentresAreDecidedExactly) {
    // The largest coordinate these edges may reach, on either side of zero.
    constexpr std::int64_t kLimit = INT32_MAX;
    std::mt19937 random(99);
    std::uniform_int_distribution<int> pixel(0, 7);
    // The edge's direction is (p, q) in whole pixels. Keeping q at least 1 means the edge is never
    // horizontal and `top` really is above `bottom`.
    std::uniform_int_distribution<std::int64_t> run(-2000, 2000), rise(1, 2000);
    std::uniform_real_distribution<double> reach(0.3, 1.0);

    for (int i = 0; i < 500; ++i) {
        const std::int64_t x = pixel(random), y = pixel(random);
        const std::int64_t p = run(random), q = rise(random);
        // The most whole steps of (p, q) that stay within kLimit. The 8 leaves room for the start
        // pixel, which is at most 7, and the max with 1 avoids dividing by zero when the edge is
        // vertical. With p or q at 2000 this still gives 1,073,741 steps.
        const std::int64_t maxSteps =
            std::min((kLimit - 8) / std::max<std::int64_t>(1, std::abs(p)), (kLimit - 8) / q);
        // Each call draws anew, between 0.3 and 1.0 of the possible length, so the two halves of
        // an edge differ and its middle is seldom at the pixel.
        const auto steps = [&] {
            return std::max<std::int64_t>(1, std::int64_t(maxSteps * reach(random)));
        };
        // Whole steps each way from (x, y) keep the centre exactly on the edge. In small numbers:
        // from (3, 5) with direction (2, 3), 4 steps back and 1 forward give (-5, -7) to (5, 8),
        // and at row 5 that line is at -5 + 12 * 2 / 3 = 3. The products are taken in 64 bits and
        // fit in double without rounding.
        const std::int64_t before = steps(), after = steps();
        const PointD top{double(x - before * p), double(y - before * q)};
        const PointD bottom{double(x + after * p), double(y + after * q)};
        // A height strictly between the end points, so that the tested edge alone forms one whole
        // side of each triangle below.
        const double middle = (top.y + bottom.y) / 2;
        SCOPED_TRACE(testing::Message()
                     << "edge (" << top.x << ", " << top.y << ") to (" << bottom.x << ", "
                     << bottom.y << ") through (" << x << ", " << y << ")");

        // Two triangles on either side of the same edge. Their third corners are at x = kLimit and
        // -kLimit, farther out than the edge can reach, since its x stays within kLimit - 1. The
        // centre must belong to exactly one of them, the one to the right of the edge.
        const Contour rightOfEdge{{top, bottom, {double(kLimit), middle}}, true};
        const Contour leftOfEdge{{top, {double(-kLimit), middle}, bottom}, true};
        TestImage right(8, 8), left(8, 8);
        fillPolygon(right.canvas(), std::span(&rightOfEdge, 1), FillRule::EvenOdd, kInk);
        fillPolygon(left.canvas(), std::span(&leftOfEdge, 1), FillRule::NonZero, kInk);
        EXPECT_TRUE(right.isInk(int(x), int(y)));
        EXPECT_FALSE(left.isInk(int(x), int(y)));
    }
}

// Pieces that tile a polygon paint every pixel of the whole exactly once and
// no other pixel.
TEST(FillPolygon, PolygonsSharingEdgesPaintEachPixelOnce) {
    // `pieces` must cover `whole` without overlapping, or the count of one per pixel does not
    // hold.
    struct Tiling {
        const char* name;
        std::vector<Contour> pieces;
        Contour whole;
    };
    // Makes one triangle for each rim edge, the modulo joining the last rim point to the first.
    // Neighbouring triangles run along their common spoke in opposite directions, so a fill whose
    // ties depended on an edge's direction would lose or double the pixels there.
    const auto fan = [](PointD hub, const std::vector<PointD>& rim) {
        std::vector<Contour> pieces;
        for (std::size_t i = 0; i < rim.size(); ++i)
            pieces.push_back({{hub, rim[i], rim[(i + 1) % rim.size()]}, true});
        return pieces;
    };
    const std::vector<PointD> hexagon{{1.5, 2.25},  {10, 0.5}, {17.75, 3},
                                      {18.2, 14.9}, {9, 17},   {0.4, 12.6}};
    // The first two tilings cut through pixel centres, so ties decide their pixels; the last two
    // use fractional corners, where rounding could open a gap or an overlap.
    const Tiling tilings[] = {
        {"square cut into four through pixel centres",
         fan({4, 4}, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}), rectangle(0, 0, 8, 8)},
        {"square cut along one diagonal",
         {{{{0, 0}, {8, 0}, {8, 8}}, true}, {{{0, 0}, {8, 8}, {0, 8}}, true}},
         rectangle(0, 0, 8, 8)},
        {"rectangles meeting on fractional lines",
         {rectangle(0.5, 0.5, 4.5, 3.25), rectangle(4.5, 0.5, 11.75, 3.25),
          rectangle(0.5, 3.25, 4.5, 9.5), rectangle(4.5, 3.25, 11.75, 9.5)},
         rectangle(0.5, 0.5, 11.75, 9.5)},
        {"irregular hexagon fanned round an inner point",
         fan({9.3, 8.7}, hexagon),
         {hexagon, true}},
    };
    // Large enough that no tiling is clipped: the farthest coordinate is 18.2.
    constexpr int kSize = 20;
    for (const Tiling& tiling : tilings) {
        SCOPED_TRACE(tiling.name);
        // Each piece gets an image of its own and the hits are added up, because painting all
        // pieces into one image would hide a pixel painted twice.
        std::vector<int> count(kSize * kSize, 0);
        for (const Contour& piece : tiling.pieces) {
            TestImage image(kSize, kSize);
            fillPolygon(image.canvas(), std::span(&piece, 1), FillRule::EvenOdd, kInk);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) count[y * kSize + x] += image.isInk(x, y);
        }
        // The whole is drawn by the same fill, so this compares the fill with itself: a seam left
        // open shows as 0 against 1, an overlap as 2.
        TestImage image(kSize, kSize);
        fillPolygon(image.canvas(), std::span(&tiling.whole, 1), FillRule::EvenOdd, kInk);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                EXPECT_EQ(count[y * kSize + x], image.isInk(x, y) ? 1 : 0)
                    << "pixel (" << x << ", " << y << ")";
    }
}

// The winding number of a point counted along an upward ray, with edges
// half-open in x; it agrees with any other count wherever the point is off
// the edges.
int windingUpwards(const std::vector<Contour>& contours, PointD p) {
    int winding = 0;
    for (const Contour& contour : contours) {
        const auto& points = contour.points;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const PointD a = points[i];
            const PointD b = points[(i + 1) % points.size()];
            // Half-open, so a vertex right in the ray's column counts for one of two edges that
            // pass on through it: with p.x = 4, an edge from x = 0 to 4 is skipped and the next,
            // from 4 to 8, is taken. A vertical edge never qualifies, which also keeps the
            // division below from being by zero.
            const bool crossesColumn = (a.x <= p.x && p.x < b.x) || (b.x <= p.x && p.x < a.x);
            if (!crossesColumn) continue;
            const double y = a.y + (p.x - a.x) * (b.y - a.y) / (b.x - a.x);
            // Rows grow downwards, so a smaller y is above the point. For rectangle(0, 0, 8, 8)
            // and the point (4, 4), the top edge runs rightwards above it and adds 1, while the
            // bottom edge at y = 8 is not counted: winding 1.
            if (y < p.y) winding += a.x < b.x ? 1 : -1;
        }
    }
    return winding;
}

TEST(FillPolygon, RandomPolygonsMatchAnUpwardRayCount) {
    constexpr int kWidth = 32, kHeight = 28;
    // The fixed seed makes a failing iteration come back on the next run with the same standard
    // library.
    std::mt19937 random(2024);
    // Reaches past all four sides of the 32 by 28 canvas, so many figures are clipped as well.
    std::uniform_real_distribution<double> coordinate(-6, 38);
    std::uniform_int_distribution<int> pointCount(3, 7);
    std::uniform_int_distribution<int> contourCount(1, 3);

    for (int iteration = 0; iteration < 150; ++iteration) {
        std::vector<Contour> contours(contourCount(random));
        for (Contour& contour : contours) {
            // `closed` is not set here. The ray count joins the last point to the first in any
            // case, and the fill is expected to do the same for open contours.
            contour.points.resize(pointCount(random));
            for (PointD& p : contour.points) p = {coordinate(random), coordinate(random)};
        }
        for (FillRule rule : {FillRule::EvenOdd, FillRule::NonZero}) {
            SCOPED_TRACE(testing::Message()
                         << "iteration " << iteration << ", rule "
                         << (rule == FillRule::EvenOdd ? "even-odd" : "nonzero"));
            TestImage image(kWidth, kHeight);
            fillPolygon(image.canvas(), contours, rule, kInk);
            EXPECT_TRUE(image.guardsIntact());
            int mismatches = 0;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const PointD centre{double(x), double(y)};
                    // A centre on an edge is a tie that the top-left rule and the ray count may
                    // settle differently, and one within rounding of an edge could go either way
                    // in the count, so both are left out.
                    bool nearEdge = false;
                    for (const Contour& contour : contours)
                        for (std::size_t i = 0; i < contour.points.size(); ++i)
                            nearEdge = nearEdge ||
                                       distanceToSegment(
                                           centre, contour.points[i],
                                           contour.points[(i + 1) % contour.points.size()]) < 1e-9;
                    if (nearEdge) continue;
                    const int winding = windingUpwards(contours, centre);
                    // The test is != 0 rather than == 1 because the remainder of a negative odd
                    // winding is negative: -3 % 2 is -1.
                    const bool inside = rule == FillRule::EvenOdd ? winding % 2 != 0 : winding != 0;
                    if (inside != image.isInk(x, y)) {
                        ++mismatches;
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") winding " << winding;
                    }
                }
            }
            // Stops after the first figure and rule that fail, with all of its wrong pixels
            // reported, rather than flooding the log with later ones.
            if (mismatches > 0) return;
        }
    }
}

// The right and bottom bounds are exclusive: 1, 0, 3, 1 lights columns 1 and 2 of row 0 only.
TEST(FillRect, PaintsOnlyWhatLiesInsideTheCanvas) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct RectCase {
        const char* name;
        int left, top, right, bottom;
        std::string expected;
    };
    const std::string empty = picture({"....", "...."});
    // For the whole range, right - left does not fit in an int, so a width taken before clipping
    // would overflow. Inverted and empty rectangles must paint nothing, and those past a side must
    // not turn into a strip along the border when they are clipped.
    const RectCase cases[] = {
        {"inside", 1, 0, 3, 1, picture({".##.", "...."})},
        {"over every side", -5, -5, 100, 100, picture({"####", "####"})},
        {"the whole range", kMin, kMin, kMax, kMax, picture({"####", "####"})},
        {"inverted across", 3, 0, 1, 2, empty},
        {"inverted down", 0, 2, 4, 0, empty},
        {"right of the canvas", 6, 0, 9, 2, empty},
        {"left of the canvas", -9, 0, -2, 2, empty},
        {"below the canvas", 0, 5, 4, 9, empty},
        {"empty", 2, 1, 2, 2, empty},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(4, 2);
        fillRect(image.canvas(), c.left, c.top, c.right, c.bottom, kInk);
        EXPECT_EQ(image.ascii(), c.expected);
        EXPECT_TRUE(image.guardsIntact());
    }
}

// A span lights exactly its columns, whatever its length and where it
// starts: short spans are painted by overlapping stores of four pixels.
TEST(FillSpan, PaintsExactlyItsColumns) {
    // Fills the row beforehand, so a column wrongly painted shows as well as one missed.
    constexpr Pixel kGuard = 0x123456;
    // The starts take each offset within a group of four twice, and the lengths run from an empty
    // span, through those shorter than one store, to ten full stores. The farthest end is column
    // 47 of 64, which leaves 16 guard columns to catch a store that runs past the end; starts
    // above 0 catch one that begins too early.
    for (int begin = 0; begin < 8; ++begin)
        for (int length = 0; length <= 40; ++length) {
            std::vector<Pixel> row(64, kGuard);
            fillSpan(row.data(), begin, begin + length, kInk);
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(row[x], x >= begin && x < begin + length ? kInk : kGuard)
                    << "columns [" << begin << ", " << begin + length << "), column " << x;
        }
}

}  // namespace
}  // namespace raster
