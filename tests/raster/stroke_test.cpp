// Tests of strokeWide and strokeThin: exact pixels of wide strokes (axis and
// diagonal segments, round caps, even widths, closed and open figures, huge
// segments), random polylines against the distance to the polyline, parts of
// a canvas against the whole, and the one-pixel pen's rounding and closing
// segment.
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
#include "raster/wide_stroke.h"
#include "test_image.h"

namespace raster {
namespace {

using test::distanceToSegment;
using test::imageSizedLike;
using test::kInk;
using test::picture;
using test::TestImage;

// One wide-stroke case. The expected picture has two uses in checkWide: it sizes the canvas and it
// is what the result is compared with, so blank rows or columns around the shape are what show
// that the stroke stops there.
struct StrokeCase {
    const char* name;
    std::vector<Contour> contours;
    // The full width of the pen. The region reaches half of it to either side of the segment, so 3
    // means a radius of 1.5.
    double penWidth;
    std::string expected;
};

// The same for the thin pen, which takes no width: its lines are one pixel wide.
struct ThinCase {
    const char* name;
    std::vector<Contour> contours;
    std::string expected;
};

// Builds a contour whose last point is not joined to its first. The points are taken by value and
// moved on, so callers can pass a braced list without a second copy.
Contour open(std::vector<PointD> points) {
    return {std::move(points), false};
}
// Builds a contour with an implied side from the last point back to the first, so the cases below
// list each corner once and do not repeat the first.
Contour closed(std::vector<PointD> points) {
    return {std::move(points), true};
}

// Paints one case on a fresh canvas and compares every pixel. Both checks are EXPECT rather than
// ASSERT, so a wrong picture does not hide a broken guard, and the trace puts the case's name on
// either failure.
void checkWide(const StrokeCase& c) {
    SCOPED_TRACE(c.name);
    TestImage image = imageSizedLike(c.expected);
    strokeWide(image.canvas(), c.contours, c.penWidth, kInk);
    EXPECT_EQ(image.ascii(), c.expected);
    EXPECT_TRUE(image.guardsIntact());
}

// Pixel centres lie at whole coordinates. With width 5 the radius is 2.5: around the end (3, 3),
// centre (1, 2) is sqrt(5) = 2.24 away and painted, while (1, 1) is sqrt(8) = 2.83 away and left
// out, which rounds the cap. With width 3 the corner pixel is sqrt(2) = 1.41 away, inside 1.5, so
// the same round cap looks square.
TEST(StrokeWide, SegmentsCapsAndFiguresPaintTheExpectedPixels) {
    // In the diagonal pictures a centre (x, y) beside the segment is |x - y| / sqrt(2) from it. A
    // difference of 2 gives 1.41, inside the radius of 1.5, and 3 gives 2.12, outside, so a full
    // row is five pixels long.
    const StrokeCase cases[] = {
        {"3 wide horizontal: rows either side, one-pixel round caps",
         {open({{2, 4}, {9, 4}})},
         3,
         picture({
             "............",
             "............",
             "............",
             ".##########.",
             ".##########.",
             ".##########.",
             "............",
             "............",
         })},
        {"3 wide vertical",
         {open({{4, 1}, {4, 8}})},
         3,
         picture({
             "...###...",
             "...###...",
             "...###...",
             "...###...",
             "...###...",
             "...###...",
             "...###...",
             "...###...",
             "...###...",
             "...###...",
         })},
        {"3 wide diagonal",
         {open({{2, 2}, {8, 8}})},
         3,
         picture({
             "...........",
             ".###.......",
             ".####......",
             ".#####.....",
             "..#####....",
             "...#####...",
             "....#####..",
             ".....#####.",
             "......####.",
             ".......###.",
             "...........",
         })},
        {"5 wide horizontal shows the round caps",
         {open({{3, 3}, {7, 3}})},
         5,
         picture({
             "...........",
             "..#######..",
             ".#########.",
             ".#########.",
             ".#########.",
             "..#######..",
             "...........",
         })},
        {"zero-length segment is a disc",
         {open({{5, 3}, {5, 3}})},
         5,
         picture({
             "...........",
             "....###....",
             "...#####...",
             "...#####...",
             "...#####...",
             "....###....",
             "...........",
         })},
        {"single point paints nothing",
         {open({{5, 3}})},
         5,
         picture({
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
         })},
        // Centres exactly at distance 1: the flat top edge and the left tip
        // are in, the flat bottom edge and the right tip out.
        {"2 wide horizontal covers two rows",
         {open({{2, 3}, {7, 3}})},
         2,
         picture({
             "..........",
             "..........",
             "..#####...",
             ".#######..",
             "..........",
             "..........",
         })},
        {"2 wide vertical covers two columns",
         {open({{4, 1}, {4, 5}})},
         2,
         picture({
             ".........",
             "...##....",
             "...##....",
             "...##....",
             "...##....",
             "...##....",
             ".........",
             ".........",
         })},
        {"closed square: round outer corners, closing side drawn",
         {closed({{2, 2}, {8, 2}, {8, 8}, {2, 8}})},
         3,
         picture({
             "...........",
             ".#########.",
             ".#########.",
             ".#########.",
             ".###...###.",
             ".###...###.",
             ".###...###.",
             ".#########.",
             ".#########.",
             ".#########.",
             "...........",
         })},
        {"open square leaves the closing side out",
         {open({{2, 2}, {8, 2}, {8, 8}, {2, 8}})},
         3,
         picture({
             "...........",
             ".#########.",
             ".#########.",
             ".#########.",
             ".......###.",
             ".......###.",
             ".......###.",
             ".#########.",
             ".#########.",
             ".#########.",
             "...........",
         })},
        {"32-bit horizontal segment clipped",
         {open({{INT32_MIN, 4}, {INT32_MAX, 4}})},
         3,
         picture({
             "........",
             "........",
             "........",
             "########",
             "########",
             "########",
             "........",
             "........",
         })},
        {"32-bit diagonal segment clipped",
         {open({{-2e9, -2e9}, {2e9, 2e9}})},
         3,
         picture({
             "###.....",
             "####....",
             "#####...",
             ".#####..",
             "..#####.",
             "...#####",
             "....####",
             ".....###",
         })},
        {"horizontal segment far beyond 32 bits",
         {open({{-1e300, 4}, {1e300, 4}})},
         3,
         picture({
             "........",
             "........",
             "........",
             "########",
             "########",
             "########",
             "........",
             "........",
         })},
        {"segment far off the canvas paints nothing",
         {open({{-1e12, -1e12}, {-1e12 + 5, 1e12}})},
         9,
         picture({
             "........",
             "........",
             "........",
             "........",
             "........",
             "........",
             "........",
             "........",
         })},
    };
    for (const StrokeCase& c : cases) checkWide(c);
}

// Away from exact ties, a pixel is painted exactly when its centre is nearer
// than half the width to some segment: joins and caps are round, and
// overlapping segments neither leave gaps nor escape the region.
TEST(StrokeWide, RandomPolylinesMatchTheDistanceToThePolyline) {
    // Points may fall up to 8 outside the canvas while the radius stays below 4.5, so some
    // segments cross the border and others can lie wholly out of reach.
    constexpr int kWidth = 40, kHeight = 30;
    // The fixed seed makes runs repeatable with one standard library. The distributions may turn
    // the same generator output into other values in another library, so an iteration number from
    // a failure need not name the same shape everywhere.
    std::mt19937 random(77);
    std::uniform_real_distribution<double> xs(-8, 48), ys(-8, 38), widths(1, 9);
    std::uniform_int_distribution<int> pointCount(1, 6);
    std::bernoulli_distribution coin(0.5);

    for (int iteration = 0; iteration < 200; ++iteration) {
        // The coin adds 0 or 1, giving one or two contours. Two contours check that separate
        // figures are painted as one union.
        std::vector<Contour> contours(1 + coin(random));
        for (Contour& contour : contours) {
            contour.closed = coin(random);
            contour.points.resize(pointCount(random));
            // A braced list is evaluated left to right, so x is drawn before y. Passing both draws
            // as ordinary function arguments would leave their order open and could change the
            // shapes.
            for (PointD& p : contour.points) p = {xs(random), ys(random)};
        }
        const double penWidth = widths(random);
        SCOPED_TRACE(testing::Message() << "iteration " << iteration << ", width " << penWidth);
        TestImage image(kWidth, kHeight);
        strokeWide(image.canvas(), contours, penWidth, kInk);
        EXPECT_TRUE(image.guardsIntact());

        // After five wrong pixels both loops stop, which keeps one bad iteration from flooding the
        // log. The count starts again with each iteration.
        int mismatches = 0;
        for (int y = 0; y < kHeight && mismatches < 5; ++y) {
            for (int x = 0; x < kWidth && mismatches < 5; ++x) {
                const PointD centre{double(x), double(y)};
                // Stays infinite when every contour has a single point. Such a canvas must be
                // blank: infinity is not skipped as a tie below and is never less than the radius.
                double distance = std::numeric_limits<double>::infinity();
                for (const Contour& contour : contours) {
                    const auto& pts = contour.points;
                    // Starts at 1 because each step measures the segment ending at point i. A
                    // one-point contour therefore adds no segment, in line with the exact case
                    // where a single point paints nothing.
                    for (std::size_t i = 1; i < pts.size(); ++i)
                        distance =
                            std::min(distance, distanceToSegment(centre, pts[i - 1], pts[i]));
                    // The size test matters for a closed contour of one point: without it the
                    // point would count as a segment to itself and a disc would be expected.
                    if (contour.closed && pts.size() > 1)
                        distance =
                            std::min(distance, distanceToSegment(centre, pts.back(), pts[0]));
                }
                // Rounding here can put a centre that lies on the edge on either side of it, and
                // exact ties are painted on some sides and not on others. Centres this close to
                // the radius are left to the exact cases.
                if (std::abs(distance - penWidth / 2) < 1e-9) continue;
                if ((distance < penWidth / 2) != image.isInk(x, y)) {
                    ++mismatches;
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") at distance " << distance;
                }
            }
        }
    }
}

// A part of a canvas gets exactly the pixels the whole canvas gets there,
// centres at exactly the radius from the segment included, so that a paint
// clipped to its update region matches a whole repaint. Each case has such
// a centre inside its part, and its segment's far end outside the part's
// reach.
TEST(StrokeWide, APartOfTheCanvasGetsTheSamePixelsAsTheWhole) {
    struct PartCase {
        PointD from;
        PointD to;
        double penWidth;
        // The part spans the full width and the rows from top up to, but not including, bottom.
        int top;
        int bottom;
    };
    // In the first case the radius is 3 and the direction is (-48, 20), of length 52. Centre (13,
    // 19) is offset (-33, 17) from the start, so its distance is |(-48)(17) - (20)(-33)| / 52 =
    // 156 / 52 = 3 exactly, and row 19 is inside the part. The start, at y = 2, lies above 17 - 3
    // = 14, out of the part's reach.
    const PartCase cases[] = {
        {{46, 2}, {-2, 22}, 6, 17, 36},           {{8, 34}, {36, 55}, 2, 40, 48},
        {{-2, 50}, {88, 2}, 2, 40, 55},           {{11, 38}, {71, 1723367101}, 4, 26, 39},
        {{21, 37}, {69, -1421148058}, 6, 27, 40},
    };
    constexpr int kSide = 80;
    for (const PartCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.from.x << ", " << c.from.y << ") to (" << c.to.x
                                        << ", " << c.to.y << "), width " << c.penWidth);
        const Contour segment = open({c.from, c.to});
        TestImage whole(kSide, kSide), parted(kSide, kSide);
        strokeWide(whole.canvas(), std::span(&segment, 1), c.penWidth, kInk);
        // The last two arguments are the right and bottom limits, not a width and height. The part
        // keeps the whole canvas's coordinates, so the same segment is passed unshifted and pixels
        // are compared at the same (x, y).
        strokeWide(subCanvas(parted.canvas(), 0, c.top, kSide, c.bottom), std::span(&segment, 1),
                   c.penWidth, kInk);
        EXPECT_TRUE(parted.guardsIntact());
        // Rows outside the part are checked too: there the expected value is false whatever the
        // whole canvas shows.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                EXPECT_EQ(parted.isInk(x, y), y >= c.top && y < c.bottom && whole.isInk(x, y))
                    << "pixel (" << x << ", " << y << ")";
    }
}

TEST(StrokeWide, NonPositiveOrNonFiniteInputPaintsNothing) {
    const Contour segment = open({{1, 1}, {6, 6}});
    // NaN needs its own case because every ordered comparison with it is false: a test written as
    // width <= 0 would let it through, while !(width > 0) stops it.
    for (const double penWidth : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        TestImage image(8, 8);
        strokeWide(image.canvas(), std::span(&segment, 1), penWidth, kInk);
        EXPECT_EQ(image.ascii(), TestImage(8, 8).ascii()) << "width " << penWidth;
    }
    // Only the second point is infinite. The segment must vanish entirely, with no cap left around
    // the finite end (1, 1).
    const Contour broken = open({{1, 1}, {std::numeric_limits<double>::infinity(), 6}});
    TestImage image(8, 8);
    strokeWide(image.canvas(), std::span(&broken, 1), 3, kInk);
    EXPECT_EQ(image.ascii(), TestImage(8, 8).ascii());
}

// At the limits of double the position of a slanted line near the canvas is
// lost to rounding, so only safety is asked: it finishes and writes nothing
// outside the canvas.
TEST(StrokeWideAndThin, EndsAtTheLimitsOfDoubleAreSafe) {
    // With ends at plus and minus this value, even the difference of two coordinates overflows to
    // infinity in double, and an infinity can turn into NaN in later steps.
    constexpr double kMax = std::numeric_limits<double>::max();
    const std::vector<Contour> contours{
        open({{-kMax, -kMax}, {kMax, kMax}, {-kMax, kMax}, {kMax, -kMax}}),
        closed({{kMax, 3}, {-kMax, 5}, {4, kMax}}),
    };
    // The last width is far larger than the canvas yet still finite, so the radius is extreme as
    // well as the ends.
    for (const double penWidth : {1.0, 3.0, 1e300}) {
        TestImage image(8, 8);
        strokeWide(image.canvas(), contours, penWidth, kInk);
        EXPECT_TRUE(image.guardsIntact()) << "width " << penWidth;
    }
    TestImage image(8, 8);
    strokeThin(image.canvas(), contours, kInk);
    EXPECT_TRUE(image.guardsIntact());
}

TEST(StrokeThin, DrawsRoundedSegmentsWithTheHalfOpenLineRule) {
    // In the closed triangle, the side from (5, 1) to (2, 5) has exact x of 5, 4.25, 3.5 and 2.75
    // on rows 1 to 4, which light columns 5, 4, 3 and 3, the tie at 3.5 going left. Each side
    // leaves its end to the next side's start. In the case of halves, (7.5, 4) rounds to (8, 4),
    // which as the end stays unlit.
    const ThinCase cases[] = {
        // Rounded to (2, 1), (5, 1), (2, 5): every vertex lit once.
        {"closed triangle",
         {closed({{1.5, 1.2}, {5.4, 1.2}, {1.5, 4.6}})},
         picture({
             "........",
             "..####..",
             "..#.#...",
             "..##....",
             "..##....",
             "..#.....",
             "........",
         })},
        // The last vertex, (2, 5), is left unlit, as the end of a line is.
        {"open triangle",
         {open({{1.5, 1.2}, {5.4, 1.2}, {1.5, 4.6}})},
         picture({
             "........",
             "..####..",
             "....#...",
             "...#....",
             "...#....",
             "........",
             "........",
         })},
        // (-0.5, 0) rounds up to (0, 0), not away from zero to (-1, 0).
        {"halves round up below zero too",
         {open({{-0.5, 0}, {7.5, 4}})},
         picture({
             "##.......",
             "..##.....",
             "....##...",
             "......##.",
             ".........",
         })},
        {"diagonal far beyond 32 bits stays on x = y",
         {open({{-1e12, -1e12}, {1e12, 1e12}})},
         picture({
             "#.....",
             ".#....",
             "..#...",
             "...#..",
             "....#.",
             ".....#",
         })},
        {"non-finite point skips its segments only",
         {open({{0, 1}, {4, 1}, {std::numeric_limits<double>::quiet_NaN(), 3}})},
         picture({
             "......",
             "####..",
             "......",
             "......",
             "......",
             "......",
         })},
    };
    for (const ThinCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image = imageSizedLike(c.expected);
        strokeThin(image.canvas(), c.contours, kInk);
        EXPECT_EQ(image.ascii(), c.expected);
        EXPECT_TRUE(image.guardsIntact());
    }
}

// Far beyond 32 bits the segment is cut back along its own line, so the
// visible part keeps the slope of y = x / 3 (one pixel per column, within a
// pixel of the exact line) rather than pointing at a clamped corner.
TEST(StrokeThin, SegmentsBeyond32BitsKeepTheirSlope) {
    // The two ends are opposite each other about the origin, so the line passes through (0, 0) and
    // column x should be lit near row x / 3: the last column, 11, near 3.67, well inside the 12
    // rows.
    const Contour segment = open({{-3e12, -1e12}, {3e12, 1e12}});
    TestImage image(12, 12);
    strokeThin(image.canvas(), std::span(&segment, 1), kInk);
    for (int x = 0; x < 12; ++x) {
        int lit = 0;
        for (int y = 0; y < 12; ++y) {
            if (!image.isInk(x, y)) continue;
            ++lit;
            // The nearest pixel is at most half a row off. The limit of 1 leaves room for the
            // small shift from rounding the cut ends to whole pixels.
            EXPECT_LE(std::abs(y - x / 3.0), 1.0) << "pixel (" << x << ", " << y << ")";
        }
        // The distance check runs only on lit pixels, so a blank canvas would pass it. This count
        // catches gaps as well as columns lit twice.
        EXPECT_EQ(lit, 1) << "column " << x;
    }
}

}  // namespace
}  // namespace raster
