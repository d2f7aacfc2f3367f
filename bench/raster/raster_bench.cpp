// Benchmarks of the filled-path pieces of the rasterizer on a typical figure:
// a four-leaf shape about 480 pixels across, made of four cubic curves, on a
// 584 x 561 canvas. They time flattening alone, the fill alone, the 3-pixel
// round-pen stroke alone, and the whole of flatten, fill and stroke as a
// program's frame would do it.
#include <benchmark/benchmark.h>

#include <vector>

#include "raster/bezier.h"
#include "raster/polygon_fill.h"
#include "raster/wide_stroke.h"

namespace raster {
namespace {

constexpr int kWidth = 584;
constexpr int kHeight = 561;
constexpr double kTolerance = 0.25;

// Each leaf runs between two of the corners (±0.2, ±0.2) of a small square
// about the centre, pulled out by control points at two corners (±1, ±1) of
// a large one; all scaled by 300 about (292, 280).
std::vector<PointD> leafCurves() {
    const auto at = [](double u, double v) { return PointD{292 + 300 * u, 280 + 300 * v}; };
    return {at(0.2, -0.2), at(1, -1),     at(1, 1),     at(0.2, 0.2), at(1, 1),
            at(-1, 1),     at(-0.2, 0.2), at(-1, 1),    at(-1, -1),   at(-0.2, -0.2),
            at(-1, -1),    at(1, -1),     at(0.2, -0.2)};
}

Contour flattenLeaves(const std::vector<PointD>& curves) {
    Contour contour{{curves[0]}, true};
    for (std::size_t i = 0; i + 3 < curves.size(); i += 3)
        flattenCubic(curves[i], curves[i + 1], curves[i + 2], curves[i + 3], kTolerance,
                     contour.points);
    return contour;
}

struct Frame {
    std::vector<Pixel> pixels = std::vector<Pixel>(kWidth * kHeight, 0xFFFFFF);
    Canvas canvas() { return {pixels.data(), kWidth, kHeight, kWidth}; }
};

void BM_FlattenLeaves(benchmark::State& state) {
    const std::vector<PointD> curves = leafCurves();
    for (auto _ : state) {
        Contour contour = flattenLeaves(curves);
        benchmark::DoNotOptimize(contour.points.data());
    }
    state.counters["points"] = double(flattenLeaves(curves).points.size());
}
BENCHMARK(BM_FlattenLeaves);

void BM_FillLeaves(benchmark::State& state) {
    const Contour contour = flattenLeaves(leafCurves());
    Frame frame;
    for (auto _ : state) {
        fillPolygon(frame.canvas(), std::span(&contour, 1), FillRule::EvenOdd, 0x3366CC);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillLeaves);

void BM_StrokeLeaves(benchmark::State& state) {
    const Contour contour = flattenLeaves(leafCurves());
    Frame frame;
    for (auto _ : state) {
        strokeWide(frame.canvas(), std::span(&contour, 1), 3, 0x000000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StrokeLeaves);

void BM_FlattenFillAndStrokeLeaves(benchmark::State& state) {
    const std::vector<PointD> curves = leafCurves();
    Frame frame;
    for (auto _ : state) {
        const Contour contour = flattenLeaves(curves);
        fillPolygon(frame.canvas(), std::span(&contour, 1), FillRule::EvenOdd, 0x3366CC);
        strokeWide(frame.canvas(), std::span(&contour, 1), 3, 0x000000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FlattenFillAndStrokeLeaves);

}  // namespace
}  // namespace raster
