// The segments of a turned grid, the workload several benchmarks share: the
// 50 x 50 grid over -1..1, turned by `angle` and projected 200 pixels to the
// unit about (centerX, centerY), y up, each cell's piece of a row and then
// its piece of a column, in the order the grid programs draw them. The
// arithmetic is plain double: the benchmarks need the programs' work, not
// their exact pixels.
#pragma once

#include <cmath>
#include <vector>

#include "raster/canvas.h"
#include "raster/line.h"

namespace bench {

constexpr int kGridCells = 50;
constexpr int kGridSegments = 2 * (kGridCells + 1) * kGridCells;

// A segment as the rasterizer takes a list of them.
using Segment = raster::LineSegment;

inline std::vector<Segment> turnedGridSegments(double angle, int centerX, int centerY) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const auto project = [&](double x, double y) {
        const double turnedX = x * c - y * s;
        const double turnedY = x * s + y * c;
        return raster::IntPoint{int(200 * turnedX + centerX), int(centerY - 200 * turnedY)};
    };
    const auto xAt = [](int k) { return k * 0.04 - 1; };
    const auto yAt = [](int k) { return 1 - k * 0.04; };
    std::vector<Segment> segments;
    segments.reserve(kGridSegments);
    for (int i = 0; i <= kGridCells; ++i)
        for (int j = 0; j < kGridCells; ++j) {
            segments.push_back({project(xAt(j), yAt(i)), project(xAt(j + 1), yAt(i))});
            segments.push_back({project(xAt(i), yAt(j)), project(xAt(i), yAt(j + 1))});
        }
    return segments;
}

// The segments of `count` frames about (centerX, centerY), frame k turned
// by angleOf(k).
template <typename AngleOf>
std::vector<std::vector<Segment>> turnedGridFrames(int count, AngleOf angleOf, int centerX,
                                                   int centerY) {
    std::vector<std::vector<Segment>> frames;
    for (int k = 0; k < count; ++k)
        frames.push_back(turnedGridSegments(angleOf(k), centerX, centerY));
    return frames;
}

}  // namespace bench
