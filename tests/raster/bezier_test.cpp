// Tests of flattenCubic: the last point is exactly the end point, the
// polyline stays within the tolerance of the true curve both ways, straight
// curves stay single segments, and huge or broken control points finish with
// a bounded number of points.
#include "raster/bezier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry.h"

namespace raster {
namespace {

using test::distanceToSegment;

struct Cubic {
    const char* name;
    PointD p0, p1, p2, p3;

    PointD at(double t) const {
        const double s = 1 - t;
        const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        return {a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                a * p0.y + b * p1.y + c * p2.y + d * p3.y};
    }
};

double distanceToPolyline(PointD p, const std::vector<PointD>& polyline) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < polyline.size(); ++i)
        best = std::min(best, distanceToSegment(p, polyline[i - 1], polyline[i]));
    return best;
}

std::vector<PointD> flattened(const Cubic& c, double tolerance) {
    std::vector<PointD> points{c.p0};
    flattenCubic(c.p0, c.p1, c.p2, c.p3, tolerance, points);
    return points;
}

// The leaf of the benchmark's four-leaf shape: a bend of about 240 pixels.
const Cubic kLeaf{"leaf", {352, 220}, {592, -20}, {592, 580}, {352, 340}};

const Cubic kCurves[] = {
    kLeaf,
    {"S-curve", {0, 0}, {100, -80}, {-50, 180}, {120, 100}},
    {"cusp", {0, 0}, {100, 100}, {0, 100}, {100, 0}},
    {"loop", {0, 0}, {200, 100}, {-100, 100}, {100, 0}},
    {"closed loop, end on start", {10, 10}, {90, -40}, {-70, -40}, {10, 10}},
    {"collinear, running past the end point and back", {0, 0}, {150, 0}, {150, 0}, {50, 0}},
    {"tiny, fractional", {0.3, 0.7}, {1.9, -2.2}, {3.1, 4.4}, {5.05, 0.15}},
};

TEST(FlattenCubic, EndsExactlyAtTheEndPoint) {
    for (const Cubic& c : kCurves) {
        SCOPED_TRACE(c.name);
        const std::vector<PointD> points = flattened(c, 0.25);
        ASSERT_GE(points.size(), 2u);
        EXPECT_EQ(points.back().x, c.p3.x);
        EXPECT_EQ(points.back().y, c.p3.y);
    }
}

// The distance from p to the curve: the nearest of a grid of samples, refined
// by ternary search round every grid point nearer than both its neighbours.
double distanceToCurve(const Cubic& c, PointD p) {
    constexpr int kGrid = 1000;
    const auto distanceAt = [&](double t) {
        const PointD q = c.at(t);
        return std::hypot(q.x - p.x, q.y - p.y);
    };
    std::vector<double> grid(kGrid + 1);
    for (int i = 0; i <= kGrid; ++i) grid[i] = distanceAt(double(i) / kGrid);
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= kGrid; ++i) {
        const bool localMinimum =
            (i == 0 || grid[i] <= grid[i - 1]) && (i == kGrid || grid[i] <= grid[i + 1]);
        if (!localMinimum) continue;
        double lo = std::max(0, i - 1) / double(kGrid), hi = std::min(kGrid, i + 1) / double(kGrid);
        for (int step = 0; step < 60; ++step) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (distanceAt(m1) < distanceAt(m2))
                hi = m2;
            else
                lo = m1;
        }
        best = std::min({best, grid[i], distanceAt((lo + hi) / 2)});
    }
    return best;
}

// Every point of the curve is within the tolerance of the polyline, and every
// point of the polyline within the tolerance of the curve.
TEST(FlattenCubic, StaysWithinTheToleranceOfTheCurveBothWays) {
    constexpr int kCurveSamples = 4000;
    constexpr double kSlack = 1e-9;
    for (const double tolerance : {0.25, 0.05}) {
        for (const Cubic& c : kCurves) {
            SCOPED_TRACE(testing::Message() << c.name << ", tolerance " << tolerance);
            const std::vector<PointD> polyline = flattened(c, tolerance);

            double curveToPolyline = 0;
            for (int i = 0; i <= kCurveSamples; ++i) {
                const PointD p = c.at(double(i) / kCurveSamples);
                curveToPolyline = std::max(curveToPolyline, distanceToPolyline(p, polyline));
            }
            EXPECT_LE(curveToPolyline, tolerance + kSlack);

            double polylineToCurve = 0;
            for (std::size_t i = 1; i < polyline.size(); ++i) {
                const PointD a = polyline[i - 1], b = polyline[i];
                for (const double t : {0.0, 0.25, 0.5, 0.75}) {
                    const PointD p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
                    polylineToCurve = std::max(polylineToCurve, distanceToCurve(c, p));
                }
            }
            EXPECT_LE(polylineToCurve, tolerance + kSlack);
        }
    }
}

// Splitting where the curve is already flat costs segments for nothing: a
// bend of 240 pixels needs a few dozen at a quarter pixel, far from the limit.
TEST(FlattenCubic, UsesFewSegmentsForAModerateBend) {
    const std::vector<PointD> points = flattened(kLeaf, 0.25);
    EXPECT_LE(points.size(), 100u);
}

TEST(FlattenCubic, StraightCurvesBecomeOneSegment) {
    const Cubic straight[] = {
        {"evenly spaced control points", {0, 0}, {10, 5}, {20, 10}, {30, 15}},
        {"control points on the end points", {1.5, 2.5}, {1.5, 2.5}, {400.25, -7}, {400.25, -7}},
        {"control points bunched inside the chord", {0, 0}, {290, 0}, {295, 0}, {300, 0}},
        {"all four points equal", {7, 7}, {7, 7}, {7, 7}, {7, 7}},
    };
    for (const Cubic& c : straight) {
        SCOPED_TRACE(c.name);
        std::vector<PointD> out;
        flattenCubic(c.p0, c.p1, c.p2, c.p3, 0.25, out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].x, c.p3.x);
        EXPECT_EQ(out[0].y, c.p3.y);
    }
}

TEST(FlattenCubic, HugeOrBrokenControlPointsFinishWithBoundedOutput) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const Cubic extreme[] = {
        {"control points ten billion pixels away", {0, 0}, {1e10, -1e10}, {-1e10, 1e10}, {100, 0}},
        {"control points near the limit of double",
         {0, 0},
         {1e307, -1e307},
         {-1e307, 1e307},
         {100, 0}},
        {"end points billions apart", {-3e9, 2e9}, {5e9, -4e9}, {-5e9, 4e9}, {3e9, -2e9}},
        {"non-finite control point", {0, 0}, {kNaN, 5}, {10, 10}, {20, 0}},
    };
    for (const Cubic& c : extreme) {
        SCOPED_TRACE(c.name);
        std::vector<PointD> out;
        flattenCubic(c.p0, c.p1, c.p2, c.p3, 0.25, out);
        ASSERT_FALSE(out.empty());
        EXPECT_LE(out.size(), static_cast<std::size_t>(kMaxFlattenSegments));
        EXPECT_EQ(out.back().x, c.p3.x);
        EXPECT_EQ(out.back().y, c.p3.y);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(),
                                [](PointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }));
    }
}

}  // namespace
}  // namespace raster
