// The fill and the wide stroke against the plain versions they replaced
// (reference_scanline.h), pixel for pixel, on random figures of the kinds
// that decide pixels by the finest margins: integer vertices, whose centres
// fall exactly on edges and at exactly the pen's radius; vertices on a grid
// of eighths, as flattened curves give; arbitrary fractions; flattened
// curves; coordinates far out; canvases whose origin is far from (0, 0),
// where double rounds more; and parts of a canvas.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/bezier.h"
#include "raster/canvas.h"
#include "raster/polygon_fill.h"
#include "raster/wide_stroke.h"
#include "reference_scanline.h"

namespace raster {
namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 40;

enum class Kind { Integer, Slopes, Eighths, Fractions, Curves, FarOut, Count };

class RandomScenes {
  public:
    explicit RandomScenes(std::uint32_t seed) : random_(seed) {}

    // The contours about a canvas whose first pixel is at `origin`.
    std::vector<Contour> contours(Kind kind, PointD origin) {
        std::vector<Contour> contours(1 + int(chance(0.3)));
        for (Contour& contour : contours) {
            contour.closed = chance(0.7);
            const int count = std::uniform_int_distribution<int>(1, 9)(random_);
            if (kind == Kind::Curves) {
                PointD start = point(Kind::Integer);
                contour.points.push_back(start);
                for (int i = 0; i < count / 3 + 1; ++i) {
                    const PointD end = i == count / 3 ? start : point(Kind::Integer);
                    flattenCubic(contour.points.back(), point(Kind::Integer), point(Kind::Integer),
                                 end, 0.25, contour.points);
                }
                continue;
            }
            if (kind == Kind::Slopes) {
                contour.points.push_back(point(Kind::Integer));
                for (int i = 1; i < count; ++i)
                    contour.points.push_back(step(contour.points.back()));
                continue;
            }
            for (int i = 0; i < count; ++i) contour.points.push_back(point(kind));
        }
        for (Contour& contour : contours)
            for (PointD& p : contour.points) p = {p.x + origin.x, p.y + origin.y};
        return contours;
    }

    // Half the canvases start at (0, 0), the others up to 900,000 pixels
    // away, still where the fill decides crossings in double first.
    PointD origin() {
        if (chance(0.5)) return {0, 0};
        std::uniform_int_distribution<int> far(-900'000, 900'000);
        return {double(far(random_)), double(far(random_))};
    }

    // A part of the canvas, sometimes all of it.
    Canvas part(Canvas whole) {
        if (chance(0.5)) return whole;
        std::uniform_int_distribution<int> xs(whole.left, whole.right()),
            ys(whole.top, whole.bottom());
        const int x0 = xs(random_), x1 = xs(random_), y0 = ys(random_), y1 = ys(random_);
        return subCanvas(whole, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                         std::max(y0, y1));
    }

    double width() {
        static constexpr double kWidths[] = {2, 3, 3, 3, 4, 5, 1.5, 2.5, 0.75};
        if (chance(0.2)) return std::uniform_real_distribution<double>(0.5, 9)(random_);
        return kWidths[std::uniform_int_distribution<int>(0, 8)(random_)];
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

  private:
    // An integer step from p with a whole number of columns per row or rows
    // per column, so that many crossings and many distances to the pen's
    // edge are exact.
    PointD step(PointD p) {
        std::uniform_int_distribution<int> rise(-9, 9), ratio(-3, 3);
        const int d = rise(random_), k = ratio(random_);
        return chance(0.5) ? PointD{p.x + k * d, p.y + d} : PointD{p.x + d, p.y + k * d};
    }

    PointD point(Kind kind) {
        std::uniform_int_distribution<int> xs(-6, kWidth + 6), ys(-6, kHeight + 6);
        switch (kind) {
            case Kind::Integer:
                return {double(xs(random_)), double(ys(random_))};
            case Kind::Eighths: {
                std::uniform_int_distribution<int> eighths(0, 7);
                return {xs(random_) + eighths(random_) / 8.0, ys(random_) + eighths(random_) / 8.0};
            }
            case Kind::FarOut:
                if (chance(0.3)) {
                    std::uniform_real_distribution<double> far(-3e9, 3e9);
                    return {far(random_), far(random_)};
                }
                return point(Kind::Integer);
            default: {
                std::uniform_real_distribution<double> x(-6, kWidth + 6), y(-6, kHeight + 6);
                return {x(random_), y(random_)};
            }
        }
    }

    std::mt19937 random_;
};

struct Picture {
    PointD origin;
    int width = kWidth;
    int height = kHeight;
    std::vector<Pixel> pixels = std::vector<Pixel>(std::size_t(width) * height, 0);
    Canvas canvas() { return {pixels.data(), width, height, width, int(origin.x), int(origin.y)}; }
};

// Draws one scene both ways and reports the first pixel where they differ.
template <typename Draw, typename DrawReference>
void expectSamePixels(const char* what, int scene, const Picture& blank, Draw draw,
                      DrawReference drawReference, int& failures) {
    Picture ours = blank, reference = blank;
    draw(ours.canvas());
    drawReference(reference.canvas());
    if (ours.pixels == reference.pixels) return;
    for (std::size_t i = 0; i < ours.pixels.size(); ++i)
        if (ours.pixels[i] != reference.pixels[i]) {
            ADD_FAILURE() << what << ", scene " << scene << ": pixel (" << i % blank.width << ", "
                          << i / blank.width << ") differs";
            break;
        }
    ++failures;
}

TEST(Differential, FillAndStrokeLightTheReferencePixels) {
    RandomScenes scenes(2024);
    int failures = 0;
    for (int scene = 0; scene < 4000 && failures < 5; ++scene) {
        const Kind kind = static_cast<Kind>(scene % static_cast<int>(Kind::Count));
        const PointD origin = scenes.origin();
        const std::vector<Contour> contours = scenes.contours(kind, origin);
        Picture layout{.origin = origin};
        const Canvas part = scenes.part(layout.canvas());
        const auto at = [&](Canvas whole) {
            Canvas view = part;
            view.pixels = part.pixels ? whole.row(part.top) + part.left : nullptr;
            return view;
        };
        const FillRule rule = scenes.chance(0.5) ? FillRule::EvenOdd : FillRule::NonZero;
        const double width = scenes.width();
        expectSamePixels(
            "fill", scene, layout, [&](Canvas c) { fillPolygon(at(c), contours, rule, 1); },
            [&](Canvas c) { reference::fillPolygon(at(c), contours, rule, 1); }, failures);
        expectSamePixels(
            "stroke", scene, layout, [&](Canvas c) { strokeWide(at(c), contours, width, 2); },
            [&](Canvas c) { reference::strokeWide(at(c), contours, width, 2); }, failures);
    }
}

// A zigzag of 1,500 segments three pixels apart, each across every row, so
// that the stroke keeps more ranges than it holds at once and paints some
// before it has seen every capsule, and the fill orders far more edges a row
// than its insertion sort takes.
TEST(Differential, ALongZigzagLightsTheReferencePixels) {
    const Picture blank{.origin = {0, 0}, .width = 4520, .height = 100};
    Contour zigzag;
    for (int i = 0; i < 1500; ++i) zigzag.points.push_back({i * 3.0, i % 2 ? -3.0 : 103.0});
    int failures = 0;
    for (const double width : {1.0, 2.0})
        expectSamePixels(
            "zigzag", int(width), blank,
            [&](Canvas c) { strokeWide(c, std::span(&zigzag, 1), width, 2); },
            [&](Canvas c) { reference::strokeWide(c, std::span(&zigzag, 1), width, 2); }, failures);
    for (const FillRule rule : {FillRule::EvenOdd, FillRule::NonZero})
        expectSamePixels(
            "zigzag fill", int(rule), blank,
            [&](Canvas c) { fillPolygon(c, std::span(&zigzag, 1), rule, 1); },
            [&](Canvas c) { reference::fillPolygon(c, std::span(&zigzag, 1), rule, 1); }, failures);
}

}  // namespace
}  // namespace raster
