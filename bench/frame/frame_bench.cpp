// One frame of each program of the exercises' table on the headless layer,
// at the client area of its default window, at a new angle every iteration
// so that no branch predictor learns one figure. Per grid program:
//
//   points/P   the sweep's point evaluations alone, the program's transform
//              compiled in as the sweep has it, the drawing calls left out;
//   drawing/P  the paint through the real window procedure with the frame's
//              device points already known: the erase and every MoveToEx and
//              LineTo, nothing computed;
//   paint/P    the whole paint through the window procedure;
//   floor/P    what the frame must cost in memory at least: the client area
//              filled, then one store at every pixel the frame lights.
//
// A clover program has its paint and its floor. Then a grid frame at 3840 x 2160,
// the sweep as the grid grows, and the fill of a whole framebuffer from
// 1 x 1 to 3840 x 2160, and a frame's fingerprint (the hash the checker
// compares frames by) against the floor of reading its pixels once.
// Tables of ratios follow the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/fingerprint.h"
#include "clover.h"
#include "exercises.h"
#include "gdi32/framebuffer.h"
#include "grid.h"
#include "headless/headless_backend.h"
#include "ratio_reporter.h"
#include "user32/desktop.h"

namespace {

constexpr int kAngles = 64;

float angleAt(int index) {
    return 0.7f + 0.01f * static_cast<float>(index);
}

const GridConstants kGridspin = {50, 200, 0.01f, rotatingGridTransform};
const GridConstants kMeshtilt = {15, 200, 0.05f, tiltingGridTransform};
const GridConstants kWavetilt = {51, 200, 0.02f, waveGridTransform};

// The scene state a grid program's paint starts from, at angle `index`.
void prepareGrid(const GridConstants& constants, int index) {
    useGridConstants(constants);
    turnedGridConstants();
    angle = angleAt(index);
    gridPrePaintStep();
    centerX = 392.0f;
    centerY = 280.0f;
}

// The sweep's points in its order (a segment's start, then its end), each
// handed to `visit`: the evaluations of the sweep, with `Transform` as
// visible to the compiler as the sweep makes the programs' own transforms.
template <void (*Transform)(ModelPoint&), typename Visit>
void forEachSweepPoint(const GridConstants& constants, Visit visit) {
    const int n = constants.gridSize;
    const auto point = [&](float x, float y) {
        ModelPoint p{x, y, 0.0f};
        Transform(p);
        visit(projectPoint(p, constants.scale, centerX, centerY));
    };
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j) {
            point(gridX(j, gridStep), gridY(i, gridStep));
            point(gridX(j + 1, gridStep), gridY(i, gridStep));
            point(gridX(i, gridStep), gridY(j, gridStep));
            point(gridX(i, gridStep), gridY(j + 1, gridStep));
        }
}

// A grid program and what the benchmarks need of it.
struct GridProgram {
    const char* name;
    const GridConstants* constants;
    const SceneActions* scene;
    // The sum of the frame's device coordinates, which nothing can skip.
    long (*pointsAlone)();
    // The frame's device points, in the sweep's order.
    std::vector<POINT> (*devicePoints)();
};

template <void (*Transform)(ModelPoint&)>
long sumOfPoints(const GridConstants& constants) {
    long sum = 0;
    forEachSweepPoint<Transform>(constants, [&](POINT p) { sum += p.x + p.y; });
    return sum;
}

template <void (*Transform)(ModelPoint&)>
std::vector<POINT> pointsOf(const GridConstants& constants) {
    std::vector<POINT> points;
    forEachSweepPoint<Transform>(constants, [&](POINT p) { points.push_back(p); });
    return points;
}

// The grid programs whose constants and transform the bench knows; the
// table's other grid programs are left out of it.
const GridProgram kGridPrograms[] = {
    {"gridspin", &kGridspin, &flatGridScene,
     [] { return sumOfPoints<rotatingGridTransform>(kGridspin); },
     [] { return pointsOf<rotatingGridTransform>(kGridspin); }},
    {"meshtilt", &kMeshtilt, &turnedGridScene,
     [] { return sumOfPoints<tiltingGridTransform>(kMeshtilt); },
     [] { return pointsOf<tiltingGridTransform>(kMeshtilt); }},
    {"wavetilt", &kWavetilt, &turnedGridScene,
     [] { return sumOfPoints<waveGridTransform>(kWavetilt); },
     [] { return pointsOf<waveGridTransform>(kWavetilt); }},
};

const GridProgram* gridProgramNamed(std::string_view name) {
    for (const GridProgram& program : kGridPrograms)
        if (program.name == name) return &program;
    return nullptr;
}

// A program's window, the size the layer gives a client area of the
// table's size in its default frame.
struct Outer {
    int width;
    int height;
};
Outer outerOf(const exercises::Exercise& exercise) {
    return {exercise.clientWidth + 16, exercise.clientHeight + 39};
}

void pointsAlone(benchmark::State& state, const GridProgram& program) {
    int frame = 0;
    for (auto _ : state) {
        prepareGrid(*program.constants, frame++ % kAngles);
        benchmark::DoNotOptimize(program.pointsAlone());
    }
    const int n = program.constants->gridSize;
    state.SetItemsProcessed(state.iterations() * 4 * n * (n + 1));
}

// A window of the scene's class on the headless layer, painted through the
// real animation cycle.
class BenchWindow {
  public:
    BenchWindow(const SceneActions& scene, int outerWidth, int outerHeight, HBRUSH background) {
        platform::desktop().backend = platform::createHeadlessBackend(true);
        bindAnimationCycle(scene, 100);
        WNDCLASSA description{};
        description.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
        description.lpfnWndProc = animationCycle;
        description.hbrBackground = background;
        description.lpszClassName = "FrameBench";
        RegisterClassA(&description);
        window_ =
            CreateWindowExA(0, "FrameBench", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                            outerWidth, outerHeight, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window_, SW_SHOWNORMAL);
    }
    ~BenchWindow() {
        DestroyWindow(window_);
        UnregisterClassA("FrameBench", nullptr);
    }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    void paint() {
        InvalidateRect(window_, nullptr, TRUE);
        UpdateWindow(window_);
    }
    raster::Canvas pixels() { return platform::findWindow(window_)->framebuffer.canvas(); }

  private:
    HWND window_ = nullptr;
};

// Paints once per iteration, after `beforeFrame(k)` has set up the k-th of
// kAngles frames.
template <typename BeforeFrame>
void paintRepeatedly(benchmark::State& state, const SceneActions& scene, int outerWidth,
                     HBRUSH background, int outerHeight, BeforeFrame beforeFrame) {
    BenchWindow window(scene, outerWidth, outerHeight, background);
    int frame = 0;
    for (auto _ : state) {
        beforeFrame(frame++ % kAngles);
        window.paint();
    }
}

// A grid scene's k-th frame.
void setGridAngle(int index) {
    angle = angleAt(index);
}

HBRUSH white() {
    return (HBRUSH)GetStockObject(WHITE_BRUSH);
}

void wholePaint(benchmark::State& state, const GridProgram& program, Outer outer) {
    useGridConstants(*program.constants);
    paintRepeatedly(state, *program.scene, outer.width, white(), outer.height, setGridAngle);
    const int n = program.constants->gridSize;
    state.SetItemsProcessed(state.iterations() * 2 * n * (n + 1));
}

// The frames' device points, which the replaying scene draws.
std::vector<std::vector<POINT>> replayFrames;
const std::vector<POINT>* replayed = nullptr;

void replayDrawStep() {
    const std::vector<POINT>& points = *replayed;
    for (std::size_t k = 0; k + 1 < points.size(); k += 2) {
        MoveToEx(hdc, points[k].x, points[k].y, NULL);
        LineTo(hdc, points[k + 1].x, points[k + 1].y);
    }
}

const SceneActions replayScene = {nullptr, nullptr, nullptr, nullptr, replayDrawStep, nullptr};

void drawingAlone(benchmark::State& state, const GridProgram& program, Outer outer) {
    replayFrames.clear();
    for (int k = 0; k < kAngles; ++k) {
        prepareGrid(*program.constants, k);
        replayFrames.push_back(program.devicePoints());
    }
    paintRepeatedly(state, replayScene, outer.width, white(), outer.height,
                    [](int index) { replayed = &replayFrames[index]; });
    const int n = program.constants->gridSize;
    state.SetItemsProcessed(state.iterations() * 2 * n * (n + 1));
}

// The floor of a frame: what each of the kAngles frames leaves unlike the
// background, found by painting each frame once, as runs along its rows of
// one colour; then for every iteration a fill of the whole client area, a
// fill of each long run and a store at each pixel of the short ones (a
// grid's lines are almost all short runs, the clover's inside long ones).
struct Run {
    std::uint32_t offset;
    std::uint32_t length;
    raster::Pixel colour;
};

struct Lit {
    std::uint32_t offset;
    raster::Pixel colour;
};

struct FloorFrame {
    std::vector<Run> longRuns;
    std::vector<Lit> pixels;  // those of the short runs
};

struct FloorFrames {
    int width = 0;
    int height = 0;
    raster::Pixel background = 0;
    std::vector<FloorFrame> frames;
};

constexpr int kLongRun = 16;

FloorFrame floorFrame(const raster::Canvas& canvas, raster::Pixel background) {
    FloorFrame frame;
    for (int y = 0; y < canvas.height; ++y) {
        const raster::Pixel* row = canvas.row(y);
        for (int x = 0; x < canvas.width;) {
            if (row[x] == background) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < canvas.width && row[end] == row[x]) ++end;
            const auto offset = static_cast<std::uint32_t>(y * canvas.width + x);
            if (end - x >= kLongRun)
                frame.longRuns.push_back({offset, static_cast<std::uint32_t>(end - x), row[x]});
            else
                for (int i = 0; i < end - x; ++i) frame.pixels.push_back({offset + i, row[x]});
            x = end;
        }
    }
    return frame;
}

// The background is what the first frame leaves in its top left corner.
template <typename BeforeFrame>
FloorFrames floorFrames(const SceneActions& scene, Outer outer, HBRUSH background,
                        BeforeFrame beforeFrame) {
    FloorFrames floor;
    BenchWindow window(scene, outer.width, outer.height, background);
    for (int k = 0; k < kAngles; ++k) {
        beforeFrame(k);
        window.paint();
        const raster::Canvas canvas = window.pixels();
        if (k == 0) floor.background = canvas.row(0)[0];
        floor.width = canvas.width;
        floor.height = canvas.height;
        floor.frames.push_back(floorFrame(canvas, floor.background));
    }
    return floor;
}

void floorOf(benchmark::State& state, const FloorFrames& floor) {
    std::vector<raster::Pixel> pixels(static_cast<std::size_t>(floor.width) * floor.height);
    const raster::Canvas canvas{pixels.data(), floor.width, floor.height, floor.width};
    int k = 0;
    for (auto _ : state) {
        const FloorFrame& frame = floor.frames[k++ % kAngles];
        raster::fillRect(canvas, 0, 0, floor.width, floor.height, floor.background);
        for (const Run& run : frame.longRuns)
            raster::fillSpan(pixels.data(), static_cast<int>(run.offset),
                             static_cast<int>(run.offset + run.length), run.colour);
        for (const Lit& lit : frame.pixels) pixels[lit.offset] = lit.colour;
        benchmark::ClobberMemory();
    }
    std::size_t lit = floor.frames[0].pixels.size();
    for (const Run& run : floor.frames[0].longRuns) lit += run.length;
    state.counters["lit"] = static_cast<double>(lit);
}

void gridFloor(benchmark::State& state, const GridProgram& program, Outer outer) {
    useGridConstants(*program.constants);
    floorOf(state, floorFrames(*program.scene, outer, white(), setGridAngle));
}

// The clover: the turn, the projection, the path's fill and its 3-pixel
// rim.
// A brush of its own for each window class: unregistering the class
// deletes its brush, as the platform does.
HBRUSH cloverBackground() {
    return CreateSolidBrush(RGB(157, 216, 231));
}

// The clover turns itself by a step on every paint.
void setCloverFrame(int) {}

void cloverPaint(benchmark::State& state, Outer outer) {
    paintRepeatedly(state, cloverScene, outer.width, cloverBackground(), outer.height,
                    setCloverFrame);
}

void cloverFloor(benchmark::State& state, Outer outer) {
    floorOf(state, floorFrames(cloverScene, outer, cloverBackground(), setCloverFrame));
}

// A gridspin frame on a 3840 x 2160 client area: the grid is the same 400
// pixels, so only the erase could grow, and it erases only what the frame
// before drew.
void wholePaintLarge(benchmark::State& state) {
    useGridConstants(kGridspin);
    paintRepeatedly(state, flatGridScene, 3840 + 16, white(), 2160 + 39, setGridAngle);
}

// The sweep's cost as the grid grows: N = 15, 50, 100, 200 cells a side.
void sweepScaling(benchmark::State& state) {
    static GridConstants constants;
    constants = {static_cast<int>(state.range(0)), 200, 0.01f, rotatingGridTransform};
    useGridConstants(constants);
    paintRepeatedly(state, flatGridScene, 800, white(), 600, setGridAngle);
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

// A 784 x 561 frame's fingerprint, and the floor of it: each pixel read
// once and summed. One pixel changes every iteration.
template <typename Read>
void readFrame(benchmark::State& state, Read read) {
    platform::Framebuffer framebuffer;
    framebuffer.resize(784, 561);
    framebuffer.fillAll(0xFFFFFF);
    const raster::Canvas canvas = framebuffer.canvas();
    int index = 0;
    for (auto _ : state) {
        canvas.row(index / 784 % 561)[index % 784] ^= 0x010101;
        benchmark::DoNotOptimize(read(canvas));
        ++index;
    }
    state.SetBytesProcessed(state.iterations() * 784 * 561 * 4);
}

void fingerprint(benchmark::State& state) {
    readFrame(state, platform::pixelHash);
}

void fingerprintFloor(benchmark::State& state) {
    readFrame(state, [](raster::Canvas canvas) {
        std::uint64_t sum = 0;
        for (int y = canvas.top; y < canvas.bottom(); ++y) {
            const raster::Pixel* row = canvas.row(y) + canvas.left;
            for (int x = 0; x < canvas.width; ++x) sum += row[x];
        }
        return sum;
    });
}

// The programs' benchmarks, in the table's order, the grids first (as
// NAME/PROGRAM), then the rest, registered in the order they run.
void registerBenchmarks() {
    const auto named = [](std::string_view what, std::string_view program) {
        return std::string(what) + "/" + std::string(program);
    };
    for (const exercises::Exercise& exercise : exercises::kExercises) {
        const GridProgram* program = gridProgramNamed(exercise.name);
        if (exercise.scene != "grid" || !program) continue;
        const Outer outer = outerOf(exercise);
        benchmark::RegisterBenchmark(named("pointsAlone", exercise.name).c_str(), pointsAlone,
                                     *program);
        benchmark::RegisterBenchmark(named("drawingAlone", exercise.name).c_str(), drawingAlone,
                                     *program, outer);
        benchmark::RegisterBenchmark(named("wholePaint", exercise.name).c_str(), wholePaint,
                                     *program, outer);
        benchmark::RegisterBenchmark(named("gridFloor", exercise.name).c_str(), gridFloor, *program,
                                     outer);
    }
    for (const exercises::Exercise& exercise : exercises::kExercises) {
        if (exercise.scene != "clover") continue;
        benchmark::RegisterBenchmark(named("cloverPaint", exercise.name).c_str(), cloverPaint,
                                     outerOf(exercise));
        benchmark::RegisterBenchmark(named("cloverFloor", exercise.name).c_str(), cloverFloor,
                                     outerOf(exercise));
    }
    benchmark::RegisterBenchmark("wholePaintLarge", wholePaintLarge);
    benchmark::RegisterBenchmark("sweepScaling", sweepScaling)
        ->Arg(15)
        ->Arg(50)
        ->Arg(100)
        ->Arg(200);
    benchmark::RegisterBenchmark("wholeFill", wholeFill)
        ->Args({1, 1})
        ->Args({784, 561})
        ->Args({1920, 1049})
        ->Args({3840, 2160});
    benchmark::RegisterBenchmark("fingerprint", fingerprint);
    benchmark::RegisterBenchmark("fingerprintFloor", fingerprintFloor);
}

void printRatios(const bench::RatioReporter& report) {
    std::vector<std::string> paint;
    std::vector<std::string> drawing;
    for (const exercises::Exercise& exercise : exercises::kExercises) {
        if (exercise.scene != "grid" || !gridProgramNamed(exercise.name)) continue;
        const std::string p(exercise.name);
        paint.push_back(bench::RatioReporter::line(
            p, report.time("wholePaint/" + p), report.sum({"gridFloor/" + p, "pointsAlone/" + p})));
        drawing.push_back(
            report.ratio(p + ", drawing / floor", "drawingAlone/" + p, "gridFloor/" + p));
        drawing.push_back(
            report.ratio(p + ", points / whole paint", "pointsAlone/" + p, "wholePaint/" + p));
    }
    for (const exercises::Exercise& exercise : exercises::kExercises) {
        if (exercise.scene != "clover") continue;
        const std::string p(exercise.name);
        paint.push_back(
            report.ratio(p + " (paint / floor)", "cloverPaint/" + p, "cloverFloor/" + p));
    }
    bench::RatioReporter::section(
        "A whole paint against its floor plus its points (how many times as long it takes):",
        paint);
    bench::RatioReporter::section("Where a grid frame's time goes:", drawing);
    bench::RatioReporter::section(
        "Size:", {
                     report.ratio("gridspin, 3840 x 2160 / 784 x 561", "wholePaintLarge",
                                  "wholePaint/gridspin"),
                 });
    bench::RatioReporter::section(
        "A frame's fingerprint against reading its pixels once:",
        {report.ratio("fingerprint / floor", "fingerprint", "fingerprintFloor")});
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerBenchmarks();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
