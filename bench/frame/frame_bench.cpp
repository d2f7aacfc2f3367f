// One frame of each grid program: the point evaluations alone, and the
// whole paint (erase, sweep, every MoveToEx and LineTo) into the
// framebuffer of a 784 x 561 client area on the headless layer; the clover's
// paint; a grid frame at 3840 x 2160; the sweep as the grid grows; and the
// fill of a whole framebuffer from 1 x 1 to 3840 x 2160.
#include <benchmark/benchmark.h>

#include "clover.h"
#include "grid.h"
#include "gdi32/framebuffer.h"
#include "headless/headless_backend.h"
#include "user32/desktop.h"

namespace {

const GridConstants kGridspin = {50, 200, 0.01f, rotatingGridTransform};
const GridConstants kMeshtilt = {15, 200, 0.05f, tiltingGridTransform};
const GridConstants kWavetilt = {51, 200, 0.02f, waveGridTransform};

void prepare(const GridConstants& constants) {
    useGridConstants(constants);
    turnedGridConstants();
    angle = 0.7f;
    gridPrePaintStep();
    centerX = 392.0f;
    centerY = 280.0f;
}

// The sweep's points without the drawing calls.
void pointEvaluations(benchmark::State& state, const GridConstants& constants) {
    prepare(constants);
    const int n = constants.gridSize;
    for (auto _ : state) {
        long sum = 0;
        const auto evaluate = [&](float x, float y) {
            ModelPoint point{x, y, 0.0f};
            constants.pointTransform(point);
            const POINT device = projectPoint(point, constants.scale, centerX, centerY);
            sum += device.x + device.y;
        };
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j < n; ++j) {
                evaluate(gridX(j, gridStep), gridY(i, gridStep));
                evaluate(gridX(j + 1, gridStep), gridY(i, gridStep));
                evaluate(gridX(i, gridStep), gridY(j, gridStep));
                evaluate(gridX(i, gridStep), gridY(j + 1, gridStep));
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 4 * n * (n + 1));
}

// A window of the scene's class on the headless layer, painted through the
// real animation cycle for as long as the benchmark runs.
void paintRepeatedly(benchmark::State& state, const SceneActions& scene, int outerWidth,
                     HBRUSH background, int outerHeight = 600) {
    platform::desktop().backend = platform::createHeadlessBackend(true);
    bindAnimationCycle(scene, 100);
    WNDCLASSA description{};
    description.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    description.lpfnWndProc = animationCycle;
    description.hbrBackground = background;
    description.lpszClassName = "FrameBench";
    RegisterClassA(&description);
    HWND window =
        CreateWindowExA(0, "FrameBench", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        outerWidth, outerHeight, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    // Another angle for every frame, so that no branch predictor learns one.
    int frame = 0;
    for (auto _ : state) {
        angle = 0.7f + 0.01f * static_cast<float>(frame++ % 64);
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    }
    DestroyWindow(window);
    UnregisterClassA("FrameBench", nullptr);
}

void wholePaint(benchmark::State& state, const GridConstants& constants,
                const SceneActions& scene) {
    useGridConstants(constants);
    angle = 0.7f;
    paintRepeatedly(state, scene, 800, (HBRUSH)GetStockObject(WHITE_BRUSH));
    state.SetItemsProcessed(state.iterations() * 2 * constants.gridSize * (constants.gridSize + 1));
}

// The clover's paint: the turn, the projection, the path's fill and its
// 3-pixel rim on a 584 x 561 client area.
void cloverPaint(benchmark::State& state) {
    paintRepeatedly(state, cloverScene, 600, CreateSolidBrush(RGB(157, 216, 231)));
}

// A gridspin frame on a 3840 x 2160 client area: the grid is the same 400
// pixels, so only the erase could grow, and it erases only what the frame
// before drew.
void wholePaintLarge(benchmark::State& state) {
    useGridConstants(kGridspin);
    paintRepeatedly(state, flatGridScene, 3840 + 16, (HBRUSH)GetStockObject(WHITE_BRUSH),
                    2160 + 39);
}

// The sweep's cost as the grid grows: N = 15, 50, 100, 200 cells a side.
void sweepScaling(benchmark::State& state) {
    static GridConstants constants;
    constants = {static_cast<int>(state.range(0)), 200, 0.01f, rotatingGridTransform};
    useGridConstants(constants);
    paintRepeatedly(state, flatGridScene, 800, (HBRUSH)GetStockObject(WHITE_BRUSH));
    state.SetItemsProcessed(state.iterations() * 2 * constants.gridSize * (constants.gridSize + 1));
}

// Filling a whole framebuffer, from 1 x 1 to 3840 x 2160: the first fill of
// a colour, which no knowledge of the last frame can shorten.
void wholeFill(benchmark::State& state) {
    platform::Framebuffer framebuffer;
    framebuffer.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    raster::Pixel colour = 0;
    for (auto _ : state) {
        framebuffer.fillAll(colour);
        colour ^= 0xFFFFFF;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1) * 4);
}

BENCHMARK_CAPTURE(pointEvaluations, gridspin, kGridspin);
BENCHMARK_CAPTURE(pointEvaluations, meshtilt, kMeshtilt);
BENCHMARK_CAPTURE(pointEvaluations, wavetilt, kWavetilt);
BENCHMARK_CAPTURE(wholePaint, gridspin, kGridspin, flatGridScene);
BENCHMARK_CAPTURE(wholePaint, meshtilt, kMeshtilt, turnedGridScene);
BENCHMARK_CAPTURE(wholePaint, wavetilt, kWavetilt, turnedGridScene);
BENCHMARK(cloverPaint);
BENCHMARK(wholePaintLarge);
BENCHMARK(sweepScaling)->Arg(15)->Arg(50)->Arg(100)->Arg(200);
BENCHMARK(wholeFill)->Args({1, 1})->Args({784, 561})->Args({1920, 1049})->Args({3840, 2160});

}  // namespace
