// Our rasterizer against two general-purpose 2D libraries on the same work,
// so that its speed can be read as a ratio rather than as a bare time.
//
// The first workload is one frame of the spinning grid: 5,100 one-pixel
// segments on a 784 x 561 buffer that is first filled white. Every contender
// draws the same segments into the same kind of 32-bit buffer and pays for its
// own fill; ours draws them as a device context does, those with both ends
// inside together. Two further rows bound the figures from below: the fill alone, and
// the fill followed by nothing but a store at each pixel that our drawLine
// lights, which no line drawer that lights those pixels can beat.
//
// The second workload is the clover: four cubic curves, filled and given a
// 3-pixel round-capped, round-joined rim, on a 584 x 561 buffer.
//
// Each iteration takes the next of 64 angles, so that no branch predictor
// learns one figure. Each benchmark also reports how many pixels of its
// picture at the first angle differ from ours ("differ"), which says how
// nearly the libraries do the same work.
//
// After the run a small table of ratios of the median real times is printed
// (the plain time of a single run when there are no repetitions).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "grid_segments.h"
#include "raster/bezier.h"
#include "raster/canvas.h"
#include "raster/line.h"
#include "raster/polygon_fill.h"
#include "raster/wide_stroke.h"
#include "ratio_reporter.h"

#if COMPARE_WITH_SDL2
#include <SDL.h>
#endif
#if COMPARE_WITH_CAIRO
#include <cairo.h>
#endif

namespace {

using raster::Canvas;
using raster::IntPoint;
using raster::Pixel;

constexpr int kAngles = 64;

double angleAt(int index) {
    // Starting off the axes keeps the first frame from being an axis-aligned one.
    return 0.1 + index * (2 * std::numbers::pi / kAngles);
}

// Counts the pixels where two pictures differ, ignoring the unused top byte
// that a library may set.
int differingPixels(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (((a[i] ^ b[i]) & 0xFFFFFFu) != 0) ++count;
    return count;
}

struct Buffer {
    int width;
    int height;
    std::vector<Pixel> pixels;

    Buffer(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h, 0) {}
    Canvas canvas() { return {pixels.data(), width, height, width}; }
    int strideBytes() const { return width * int(sizeof(Pixel)); }
};

// ---------------------------------------------------------------------------
// The grid.

constexpr int kGridWidth = 784;
constexpr int kGridHeight = 561;
constexpr int kSegments = bench::kGridSegments;
constexpr Pixel kWhite = 0xFFFFFF;
constexpr Pixel kBlack = 0x000000;

using bench::Segment;

const std::vector<std::vector<Segment>>& gridFrames() {
    static const std::vector<std::vector<Segment>> frames =
        bench::turnedGridFrames(kAngles, angleAt, 392, 280);
    return frames;
}

// As a device context draws them: the segments with both ends inside are
// drawn together, the others one by one.
void drawGridOurs(Buffer& buffer, const std::vector<Segment>& segments) {
    const Canvas canvas = buffer.canvas();
    raster::fillRect(canvas, 0, 0, buffer.width, buffer.height, kWhite);
    thread_local std::vector<Segment> inside;
    inside.clear();
    for (const Segment& segment : segments) {
        if (canvas.contains(segment.from.x, segment.from.y) &&
            canvas.contains(segment.to.x, segment.to.y))
            inside.push_back(segment);
        else
            raster::drawLine(canvas, segment.from, segment.to, kBlack);
    }
    raster::drawLinesInside(canvas, inside.data(), inside.size(), kBlack);
}

// Our picture of the first frame, which every grid contender is compared with.
const std::vector<Pixel>& gridReference() {
    static const std::vector<Pixel> reference = [] {
        Buffer buffer(kGridWidth, kGridHeight);
        drawGridOurs(buffer, gridFrames()[0]);
        return buffer.pixels;
    }();
    return reference;
}

// The offset of every pixel that our drawLine writes for the frame, once per
// write, so that a pixel where two segments meet is stored twice, as ours
// stores it. Each segment is drawn alone into a clear scratch buffer and
// collected from its bounding box, which holds all of its pixels because the
// end pixel is never lit beyond it.
std::vector<std::uint32_t> litOffsets(const std::vector<Segment>& segments) {
    Buffer scratch(kGridWidth, kGridHeight);
    const Canvas canvas = scratch.canvas();
    std::vector<std::uint32_t> offsets;
    for (const Segment& segment : segments) {
        raster::drawLine(canvas, segment.from, segment.to, 1);
        const int left = std::max(0, std::min(segment.from.x, segment.to.x));
        const int right = std::min(kGridWidth - 1, std::max(segment.from.x, segment.to.x));
        const int top = std::max(0, std::min(segment.from.y, segment.to.y));
        const int bottom = std::min(kGridHeight - 1, std::max(segment.from.y, segment.to.y));
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                const std::uint32_t offset = std::uint32_t(y * kGridWidth + x);
                if (scratch.pixels[offset] != 0) {
                    offsets.push_back(offset);
                    scratch.pixels[offset] = 0;
                }
            }
        }
    }
    return offsets;
}

void finishGrid(benchmark::State& state, const std::vector<Pixel>& firstFrame) {
    state.SetItemsProcessed(state.iterations() * kSegments);
    state.counters["differ"] = differingPixels(firstFrame, gridReference());
}

// The memory floor: the white fill alone, with the same call ours uses.
void BM_GridFillAlone(benchmark::State& state) {
    Buffer buffer(kGridWidth, kGridHeight);
    for (auto _ : state) {
        raster::fillRect(buffer.canvas(), 0, 0, kGridWidth, kGridHeight, kWhite);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GridFillAlone)->Unit(benchmark::kMicrosecond);

void BM_GridOurs(benchmark::State& state) {
    const auto& frames = gridFrames();
    Buffer buffer(kGridWidth, kGridHeight);
    int k = 0;
    for (auto _ : state) {
        drawGridOurs(buffer, frames[k]);
        benchmark::ClobberMemory();
        k = (k + 1) % kAngles;
    }
    drawGridOurs(buffer, frames[0]);
    finishGrid(state, buffer.pixels);
}
BENCHMARK(BM_GridOurs)->Unit(benchmark::kMicrosecond);

// The fill and then a store at each pixel ours lights, with nothing to decide.
void BM_GridFloor(benchmark::State& state) {
    std::vector<std::vector<std::uint32_t>> offsets;
    for (const auto& frame : gridFrames()) offsets.push_back(litOffsets(frame));
    Buffer buffer(kGridWidth, kGridHeight);
    const auto draw = [&](const std::vector<std::uint32_t>& lit) {
        raster::fillRect(buffer.canvas(), 0, 0, kGridWidth, kGridHeight, kWhite);
        Pixel* const pixels = buffer.pixels.data();
        for (const std::uint32_t offset : lit) pixels[offset] = kBlack;
    };
    int k = 0;
    for (auto _ : state) {
        draw(offsets[k]);
        benchmark::ClobberMemory();
        k = (k + 1) % kAngles;
    }
    draw(offsets[0]);
    finishGrid(state, buffer.pixels);
    state.counters["stores"] = double(offsets[0].size());
}
BENCHMARK(BM_GridFloor)->Unit(benchmark::kMicrosecond);

#if COMPARE_WITH_SDL2
// SDL's software renderer drawing straight into our buffer through a surface
// that wraps it, with its default line method.
class SdlTarget {
  public:
    explicit SdlTarget(Buffer& buffer) {
        surface_ =
            SDL_CreateRGBSurfaceWithFormatFrom(buffer.pixels.data(), buffer.width, buffer.height,
                                               32, buffer.strideBytes(), SDL_PIXELFORMAT_RGB888);
        if (!surface_) return;
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
    }
    ~SdlTarget() {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    SdlTarget(const SdlTarget&) = delete;
    SdlTarget& operator=(const SdlTarget&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }

    void clear() {
        SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
        SDL_RenderClear(renderer_);
    }
    void draw(const std::vector<Segment>& segments) {
        clear();
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        for (const Segment& segment : segments)
            SDL_RenderDrawLine(renderer_, segment.from.x, segment.from.y, segment.to.x,
                               segment.to.y);
        // Whether or not the renderer batches, every queued command is
        // carried out before the iteration ends.
        SDL_RenderFlush(renderer_);
    }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

void BM_GridSdl2(benchmark::State& state) {
    const auto& frames = gridFrames();
    Buffer buffer(kGridWidth, kGridHeight);
    SdlTarget target(buffer);
    if (!target.renderer()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    int k = 0;
    for (auto _ : state) {
        target.draw(frames[k]);
        benchmark::ClobberMemory();
        k = (k + 1) % kAngles;
    }
    target.draw(frames[0]);
    finishGrid(state, buffer.pixels);
}
BENCHMARK(BM_GridSdl2)->Unit(benchmark::kMicrosecond);

void BM_GridSdl2ClearAlone(benchmark::State& state) {
    Buffer buffer(kGridWidth, kGridHeight);
    SdlTarget target(buffer);
    if (!target.renderer()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state) {
        target.clear();
        SDL_RenderFlush(target.renderer());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GridSdl2ClearAlone)->Unit(benchmark::kMicrosecond);

#endif

#if COMPARE_WITH_CAIRO
// A Cairo context drawing straight into our buffer, which has the layout of
// Cairo's RGB24 format, without antialiasing.
class CairoTarget {
  public:
    explicit CairoTarget(Buffer& buffer) {
        surface_ = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(buffer.pixels.data()), CAIRO_FORMAT_RGB24,
            buffer.width, buffer.height, buffer.strideBytes());
        context_ = cairo_create(surface_);
        cairo_set_antialias(context_, CAIRO_ANTIALIAS_NONE);
    }
    ~CairoTarget() {
        cairo_destroy(context_);
        cairo_surface_destroy(surface_);
    }
    CairoTarget(const CairoTarget&) = delete;
    CairoTarget& operator=(const CairoTarget&) = delete;

    cairo_t* context() const { return context_; }
    // Why a target could not be made, or null when it is usable.
    const char* error() const {
        const cairo_status_t status = cairo_status(context_);
        return status == CAIRO_STATUS_SUCCESS ? nullptr : cairo_status_to_string(status);
    }
    void finish() { cairo_surface_flush(surface_); }

  private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* context_ = nullptr;
};

void paintCairo(cairo_t* cr, Pixel colour) {
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         (colour & 0xFF) / 255.0);
}

// Pixel centres are at half-integer coordinates in Cairo, so every end point
// moves by half a pixel to lie on the centre of the pixel that ours starts at.
void addCairoSegment(cairo_t* cr, const Segment& segment) {
    cairo_move_to(cr, segment.from.x + 0.5, segment.from.y + 0.5);
    cairo_line_to(cr, segment.to.x + 0.5, segment.to.y + 0.5);
}

void drawGridCairo(CairoTarget& target, const std::vector<Segment>& segments, bool onePath) {
    cairo_t* const cr = target.context();
    paintCairo(cr, kWhite);
    cairo_paint(cr);
    paintCairo(cr, kBlack);
    cairo_set_line_width(cr, 1);
    if (onePath) {
        for (const Segment& segment : segments) addCairoSegment(cr, segment);
        cairo_stroke(cr);
    } else {
        for (const Segment& segment : segments) {
            addCairoSegment(cr, segment);
            cairo_stroke(cr);
        }
    }
    target.finish();
}

void runGridCairo(benchmark::State& state, bool onePath) {
    const auto& frames = gridFrames();
    Buffer buffer(kGridWidth, kGridHeight);
    CairoTarget target(buffer);
    if (const char* error = target.error()) {
        state.SkipWithError(error);
        return;
    }
    int k = 0;
    for (auto _ : state) {
        drawGridCairo(target, frames[k], onePath);
        benchmark::ClobberMemory();
        k = (k + 1) % kAngles;
    }
    drawGridCairo(target, frames[0], onePath);
    finishGrid(state, buffer.pixels);
}

void BM_GridCairoPaintAlone(benchmark::State& state) {
    Buffer buffer(kGridWidth, kGridHeight);
    CairoTarget target(buffer);
    if (const char* error = target.error()) {
        state.SkipWithError(error);
        return;
    }
    for (auto _ : state) {
        paintCairo(target.context(), kWhite);
        cairo_paint(target.context());
        target.finish();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GridCairoPaintAlone)->Unit(benchmark::kMicrosecond);

void BM_GridCairoStrokePerSegment(benchmark::State& state) {
    runGridCairo(state, false);
}
BENCHMARK(BM_GridCairoStrokePerSegment)->Unit(benchmark::kMicrosecond);

void BM_GridCairoOnePath(benchmark::State& state) {
    runGridCairo(state, true);
}
BENCHMARK(BM_GridCairoOnePath)->Unit(benchmark::kMicrosecond);
#endif

// ---------------------------------------------------------------------------
// The clover.

constexpr int kCloverWidth = 584;
constexpr int kCloverHeight = 561;
constexpr int kCloverPoints = 13;
constexpr double kTolerance = 0.25;  // the platform's flattening tolerance
constexpr double kRimWidth = 3;
constexpr Pixel kLightBlue = 0xC0E0FF;
constexpr Pixel kGreen = 0x00B800;
constexpr Pixel kDarkGreen = 0x005C00;

using CloverPoints = std::array<IntPoint, kCloverPoints>;

// Four leaves, one cubic each: a leaf runs from one corner of a small square
// about the centre to the next, pulled far out by control points at two
// corners of a large square. The last point is the first again.
constexpr double kCloverModel[kCloverPoints][2] = {
    {-0.2, 0.2}, {-1, 1},  {1, 1},       {0.2, 0.2}, {1, 1},  {1, -1},    {0.2, -0.2},
    {1, -1},     {-1, -1}, {-0.2, -0.2}, {-1, -1},   {-1, 1}, {-0.2, 0.2}};

// The device points of the clover turned by `angle`: scaled by 300 about
// (292, 280), y up, rounded to whole pixels as a program's points are.
CloverPoints cloverPoints(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    CloverPoints points;
    for (int i = 0; i < kCloverPoints; ++i) {
        const double x = kCloverModel[i][0];
        const double y = kCloverModel[i][1];
        points[i] = {int(std::lround(292 + 300 * (x * c - y * s))),
                     int(std::lround(280 - 300 * (x * s + y * c)))};
    }
    return points;
}

const std::vector<CloverPoints>& cloverFrames() {
    static const std::vector<CloverPoints> frames = [] {
        std::vector<CloverPoints> all;
        for (int k = 0; k < kAngles; ++k) all.push_back(cloverPoints(angleAt(k)));
        return all;
    }();
    return frames;
}

void drawCloverOurs(Buffer& buffer, const CloverPoints& points) {
    const Canvas canvas = buffer.canvas();
    raster::fillRect(canvas, 0, 0, buffer.width, buffer.height, kLightBlue);
    const auto at = [&](int i) { return raster::PointD{double(points[i].x), double(points[i].y)}; };
    raster::Contour outline{{at(0)}, true};
    for (int i = 0; i + 3 < kCloverPoints; i += 3)
        raster::flattenCubic(at(i), at(i + 1), at(i + 2), at(i + 3), kTolerance, outline.points);
    raster::fillPolygon(canvas, std::span(&outline, 1), raster::FillRule::EvenOdd, kGreen);
    raster::strokeWide(canvas, std::span(&outline, 1), kRimWidth, kDarkGreen);
}

const std::vector<Pixel>& cloverReference() {
    static const std::vector<Pixel> reference = [] {
        Buffer buffer(kCloverWidth, kCloverHeight);
        drawCloverOurs(buffer, cloverFrames()[0]);
        return buffer.pixels;
    }();
    return reference;
}

void BM_CloverOurs(benchmark::State& state) {
    const auto& frames = cloverFrames();
    Buffer buffer(kCloverWidth, kCloverHeight);
    int k = 0;
    for (auto _ : state) {
        drawCloverOurs(buffer, frames[k]);
        benchmark::ClobberMemory();
        k = (k + 1) % kAngles;
    }
    drawCloverOurs(buffer, frames[0]);
    state.counters["differ"] = differingPixels(buffer.pixels, cloverReference());
}
BENCHMARK(BM_CloverOurs)->Unit(benchmark::kMicrosecond);

#if COMPARE_WITH_CAIRO
// The same curves through Cairo, flattened to the same tolerance, with the
// half-pixel shift that puts our pixel centres on Cairo's.
void drawCloverCairo(CairoTarget& target, const CloverPoints& points) {
    cairo_t* const cr = target.context();
    paintCairo(cr, kLightBlue);
    cairo_paint(cr);
    cairo_new_path(cr);
    const auto x = [&](int i) { return points[i].x + 0.5; };
    const auto y = [&](int i) { return points[i].y + 0.5; };
    cairo_move_to(cr, x(0), y(0));
    for (int i = 1; i + 2 < kCloverPoints; i += 3)
        cairo_curve_to(cr, x(i), y(i), x(i + 1), y(i + 1), x(i + 2), y(i + 2));
    cairo_close_path(cr);
    paintCairo(cr, kGreen);
    cairo_fill_preserve(cr);
    paintCairo(cr, kDarkGreen);
    cairo_stroke(cr);
    target.finish();
}

void BM_CloverCairo(benchmark::State& state) {
    const auto& frames = cloverFrames();
    Buffer buffer(kCloverWidth, kCloverHeight);
    CairoTarget target(buffer);
    if (const char* error = target.error()) {
        state.SkipWithError(error);
        return;
    }
    cairo_t* const cr = target.context();
    cairo_set_tolerance(cr, kTolerance);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_width(cr, kRimWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    int k = 0;
    for (auto _ : state) {
        drawCloverCairo(target, frames[k]);
        benchmark::ClobberMemory();
        k = (k + 1) % kAngles;
    }
    drawCloverCairo(target, frames[0]);
    state.counters["differ"] = differingPixels(buffer.pixels, cloverReference());
}
BENCHMARK(BM_CloverCairo)->Unit(benchmark::kMicrosecond);
#endif

// ---------------------------------------------------------------------------
// The ratios.

void printRatios(const bench::RatioReporter& report) {
    // a / b with each time less its own fill.
    const auto lessFill = [&](const char* label, const char* a, const char* aFill, const char* b,
                              const char* bFill) {
        const double ta = report.time(a), taFill = report.time(aFill);
        const double tb = report.time(b), tbFill = report.time(bFill);
        if (ta > 0 && taFill > 0 && tb > 0 && tbFill > 0 && tb > tbFill)
            return bench::RatioReporter::line(label, ta - taFill, tb - tbFill);
        return std::string();
    };
    bench::RatioReporter::section(
        "Ratios of real times (how many times as long the first takes):",
        {
            report.ratio("ours / floor", "BM_GridOurs", "BM_GridFloor"),
            report.ratio("ours / fill alone", "BM_GridOurs", "BM_GridFillAlone"),
            report.ratio("floor / fill alone", "BM_GridFloor", "BM_GridFillAlone"),
            report.ratio("SDL2 / ours", "BM_GridSdl2", "BM_GridOurs"),
            report.ratio("Cairo, a stroke per segment / ours", "BM_GridCairoStrokePerSegment",
                         "BM_GridOurs"),
            report.ratio("Cairo, one path / ours", "BM_GridCairoOnePath", "BM_GridOurs"),
            report.ratio("clover: Cairo / ours", "BM_CloverCairo", "BM_CloverOurs"),
        });
    bench::RatioReporter::section(
        "The white fill alone:",
        {
            report.ratio("our fill / SDL2's clear", "BM_GridFillAlone", "BM_GridSdl2ClearAlone"),
            report.ratio("our fill / Cairo's paint", "BM_GridFillAlone", "BM_GridCairoPaintAlone"),
        });
    bench::RatioReporter::section(
        "The grid's lines alone, each contender's own fill taken off:",
        {
            lessFill("ours / floor", "BM_GridOurs", "BM_GridFillAlone", "BM_GridFloor",
                     "BM_GridFillAlone"),
            lessFill("SDL2 / ours", "BM_GridSdl2", "BM_GridSdl2ClearAlone", "BM_GridOurs",
                     "BM_GridFillAlone"),
            lessFill("Cairo, a stroke per segment / ours", "BM_GridCairoStrokePerSegment",
                     "BM_GridCairoPaintAlone", "BM_GridOurs", "BM_GridFillAlone"),
            lessFill("Cairo, one path / ours", "BM_GridCairoOnePath", "BM_GridCairoPaintAlone",
                     "BM_GridOurs", "BM_GridFillAlone"),
        });
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#if !COMPARE_WITH_SDL2
    std::fprintf(stderr, "SDL2 was not found when this was built: its contenders are left out.\n");
#endif
#if !COMPARE_WITH_CAIRO
    std::fprintf(stderr, "Cairo was not found when this was built: its contenders are left out.\n");
#endif
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
