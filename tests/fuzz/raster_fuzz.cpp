// The rasterizer on arbitrary canvases and arbitrary geometry.
//
// Each input describes a canvas (0 x 0 up to kMaxSide on a side, sometimes
// with its origin away from (0, 0)), sometimes a part of it to draw into
// (a subCanvas rectangle anywhere, also outside the canvas or empty), and a
// sequence of drawing operations with any 32-bit and any double coordinates,
// widths and tolerances, NaN and infinities included.
//
// The canvas sits in a larger buffer whose border is guard pixels, and every
// operation is drawn twice: into the whole canvas and into the part. After
// each one the guard must be untouched in both buffers, the part's buffer
// must be untouched outside the part, and inside it must hold exactly what
// the whole canvas holds there, since clipping never moves a pixel. The fill
// promises that only for vertices in the 32-bit range, where its crossings
// are exact (beyond it they are lost to rounding, and it drops edges right of
// the canvas it draws into, so a part and the whole may differ): there, only
// safety is checked. The curve flattener's output is checked against its
// documented bounds.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "fuzz_input.h"
#include "raster/bezier.h"
#include "raster/canvas.h"
#include "raster/geometry.h"
#include "raster/line.h"
#include "raster/polygon_fill.h"
#include "raster/wide_stroke.h"

namespace {

using fuzz::check;
using raster::Canvas;
using raster::Contour;
using raster::Pixel;
using raster::PointD;

constexpr int kMaxSide = 320;
constexpr int kGuard = 8;
constexpr int kMaxOperations = 24;
// Points per input, over all its operations, so that one execution stays
// in the low milliseconds.
constexpr std::size_t kPointBudget = 512;
constexpr std::size_t kMaxPointsPerContour = 64;
// How much of a flattened curve is drawn afterwards.
constexpr std::size_t kMaxDrawnCurvePoints = 256;
// Flattened points per input: a curve with huge control points or a tiny
// tolerance takes kMaxFlattenSegments, so two such curves are the most.
constexpr std::size_t kFlattenBudget = 2 * raster::kMaxFlattenSegments;

// Guard pixels have a top byte the drawing colours never have, so that any
// write into them shows, whatever its colour.
Pixel guardPixel(std::size_t index) {
    return 0xFF000000u | (static_cast<std::uint32_t>(index * 2654435761u) & 0xFFFFFFu);
}

Pixel colourFrom(fuzz::Input& in) {
    return in.u32() & 0xFFFFFFu;
}

// One canvas in a guarded buffer, twice: `whole` is drawn into through the
// canvas itself, `parted` through the part.
class Target {
  public:
    Target(int width, int height, int left, int top, int extraStride)
        : width_(width),
          height_(height),
          stride_(width + 2 * kGuard + extraStride),
          rows_(height + 2 * kGuard),
          initial_(static_cast<std::size_t>(stride_) * rows_) {
        for (std::size_t i = 0; i < initial_.size(); ++i) initial_[i] = guardPixel(i);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                initial_[index(kGuard + x, kGuard + y)] = static_cast<Pixel>(x * 7 + y * 13);
        whole_ = initial_;
        parted_ = initial_;
        canvas_ = Canvas{&whole_[index(kGuard, kGuard)], width, height, stride_, left, top};
        part_ = canvas_;
    }

    void setPart(int left, int top, int right, int bottom) {
        Canvas other = canvas_;
        other.pixels = &parted_[index(kGuard, kGuard)];
        part_ = raster::subCanvas(other, left, top, right, bottom);
        hasPart_ = true;
        // The part must lie in the canvas and point at its own first pixel.
        check(part_.width >= 0 && part_.height >= 0, "subCanvas gave a negative size");
        if (part_.width > 0 && part_.height > 0) {
            check(part_.left >= canvas_.left && part_.right() <= canvas_.right() &&
                      part_.top >= canvas_.top && part_.bottom() <= canvas_.bottom(),
                  "subCanvas reaches outside the canvas");
            check(part_.pixels == &parted_[index(kGuard + part_.left - canvas_.left,
                                                 kGuard + part_.top - canvas_.top)],
                  "subCanvas points at the wrong first pixel");
        }
    }

    // Draws with `draw` into the canvas, and into the part when there is
    // one, then checks both buffers; the part against the whole only when
    // `exact`.
    template <typename Draw>
    void apply(Draw draw, bool exact = true) {
        draw(canvas_);
        if (hasPart_) draw(part_);
        verify(exact);
        // The next operations are compared on what they draw themselves.
        if (!exact && hasPart_ && part_.width > 0 && part_.height > 0) {
            for (int y = part_.top; y < part_.bottom(); ++y)
                std::copy_n(canvas_.row(y) + part_.left, part_.width, part_.row(y) + part_.left);
        }
    }

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x);
    }

    // True when buffer pixels [x0, x1) of row y are the same in a and b.
    bool same(const std::vector<Pixel>& a, const std::vector<Pixel>& b, int y, int x0,
              int x1) const {
        return x0 >= x1 || std::memcmp(&a[index(x0, y)], &b[index(x0, y)],
                                       static_cast<std::size_t>(x1 - x0) * sizeof(Pixel)) == 0;
    }

    void verify(bool exact) const {
        const int partX0 = kGuard + part_.left - canvas_.left;
        const int partX1 = partX0 + part_.width;
        const int partY0 = kGuard + part_.top - canvas_.top;
        const int partY1 = partY0 + part_.height;
        for (int y = 0; y < rows_; ++y) {
            const bool canvasRow = y >= kGuard && y < kGuard + height_;
            if (canvasRow) {
                check(same(whole_, initial_, y, 0, kGuard) &&
                          same(whole_, initial_, y, kGuard + width_, stride_),
                      "a pixel left or right of the canvas changed");
            } else {
                check(same(whole_, initial_, y, 0, stride_),
                      "a pixel above or below the canvas changed");
            }
            if (!hasPart_) continue;
            if (y >= partY0 && y < partY1 && part_.width > 0) {
                check(same(parted_, initial_, y, 0, partX0) &&
                          same(parted_, initial_, y, partX1, stride_),
                      "a pixel outside the part changed");
                check(!exact || same(parted_, whole_, y, partX0, partX1),
                      "the part differs from the same pixels of the whole canvas");
            } else {
                check(same(parted_, initial_, y, 0, stride_), "a pixel outside the part changed");
            }
        }
    }

    int width_;
    int height_;
    int stride_;
    int rows_;
    std::vector<Pixel> initial_;
    std::vector<Pixel> whole_;
    std::vector<Pixel> parted_;
    Canvas canvas_;
    Canvas part_;
    bool hasPart_ = false;
};

std::vector<Contour> readContours(fuzz::Input& in, std::size_t& budget) {
    std::vector<Contour> contours(1 + in.below(4));
    for (Contour& contour : contours) {
        contour.closed = in.flag();
        const std::size_t count = std::min<std::size_t>(in.below(kMaxPointsPerContour + 1), budget);
        budget -= count;
        for (std::size_t i = 0; i < count; ++i) contour.points.push_back({in.real(), in.real()});
    }
    return contours;
}

// Whether every finite coordinate lies in the 32-bit range.
bool within32Bits(std::span<const Contour> contours) {
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    const auto inRange = [&](double v) { return !std::isfinite(v) || (v >= kLow && v <= kHigh); };
    for (const Contour& contour : contours)
        for (const PointD& p : contour.points)
            if (!inRange(p.x) || !inRange(p.y)) return false;
    return true;
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Flattens one curve and checks what the header promises: the points before
// it untouched, one to kMaxFlattenSegments points appended, the last exactly
// p3, a single p3 for a non-finite curve, and otherwise finite points inside
// the control points' bounding box (the curve lies in their convex hull, and
// halving never leaves it beyond the rounding of the tiniest values).
Contour flattenChecked(fuzz::Input& in, std::size_t& flattenBudget) {
    const PointD p0{in.real(), in.real()}, p1{in.real(), in.real()}, p2{in.real(), in.real()},
        p3{in.real(), in.real()};
    constexpr double kTolerances[] = {0.25, 0.1, 1, 4};
    const double tolerance = in.flag() ? in.real() : kTolerances[in.below(4)];

    std::vector<PointD> out(in.below(3), PointD{-7.5, 3.25});
    const std::size_t before = out.size();
    raster::flattenCubic(p0, p1, p2, p3, tolerance, out);
    const std::size_t added = out.size() - before;
    flattenBudget -= std::min(added, flattenBudget);
    for (std::size_t i = 0; i < before; ++i)
        check(sameBits(out[i].x, -7.5) && sameBits(out[i].y, 3.25),
              "flattenCubic changed points it was not given");
    check(added >= 1 && added <= static_cast<std::size_t>(raster::kMaxFlattenSegments),
          "flattenCubic appended no points or more than kMaxFlattenSegments");
    check(sameBits(out.back().x, p3.x) && sameBits(out.back().y, p3.y),
          "flattenCubic did not end exactly at p3");
    const PointD control[] = {p0, p1, p2, p3};
    if (!std::all_of(std::begin(control), std::end(control), raster::isFinite)) {
        check(added == 1, "a non-finite curve became more than p3");
    } else {
        constexpr double kSlack = 1e-300;
        double minX = p0.x, maxX = p0.x, minY = p0.y, maxY = p0.y;
        for (const PointD& p : control) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        for (std::size_t i = before; i < out.size(); ++i) {
            const PointD& p = out[i];
            check(raster::isFinite(p), "flattenCubic made a non-finite point of a finite curve");
            check(p.x >= minX - kSlack && p.x <= maxX + kSlack && p.y >= minY - kSlack &&
                      p.y <= maxY + kSlack,
                  "flattenCubic left the control points' bounding box");
        }
    }

    Contour curve;
    curve.closed = in.flag();
    curve.points.push_back(p0);
    const std::size_t drawn = std::min(added, kMaxDrawnCurvePoints);
    curve.points.insert(curve.points.end(), out.begin() + static_cast<std::ptrdiff_t>(before),
                        out.begin() + static_cast<std::ptrdiff_t>(before + drawn));
    return curve;
}

double widthFrom(fuzz::Input& in) {
    return in.flag() ? in.real() : in.below(32) / 2.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int width = in.u16() % (kMaxSide + 1);
    const int height = in.u16() % (kMaxSide + 1);
    const std::uint8_t layout = in.byte();
    int left = 0, top = 0;
    if (layout & 1) {
        left = static_cast<int>(in.u16() % 2048) - 1024;
        top = static_cast<int>(in.u16() % 2048) - 1024;
    }
    Target target(width, height, left, top, (layout >> 2) & 3);
    if (layout & 2) {
        const int partLeft = in.coordinate(), partTop = in.coordinate();
        const int partRight = in.coordinate(), partBottom = in.coordinate();
        target.setPart(partLeft, partTop, partRight, partBottom);
    }

    std::size_t budget = kPointBudget;
    std::size_t flattenBudget = kFlattenBudget;
    for (int operation = 0; operation < kMaxOperations && !in.empty(); ++operation) {
        switch (in.below(6)) {
            case 0: {
                const raster::IntPoint from{in.coordinate(), in.coordinate()};
                const raster::IntPoint to{in.coordinate(), in.coordinate()};
                const Pixel colour = colourFrom(in);
                target.apply([&](Canvas c) { raster::drawLine(c, from, to, colour); });
                break;
            }
            case 1: {
                const std::vector<Contour> contours = readContours(in, budget);
                const auto rule = in.flag() ? raster::FillRule::NonZero : raster::FillRule::EvenOdd;
                const Pixel colour = colourFrom(in);
                target.apply([&](Canvas c) { raster::fillPolygon(c, contours, rule, colour); },
                             within32Bits(contours));
                break;
            }
            case 2: {
                // The flattened curve is then drawn as a path's figure is.
                if (flattenBudget < static_cast<std::size_t>(raster::kMaxFlattenSegments)) break;
                const Contour curve = flattenChecked(in, flattenBudget);
                const Pixel colour = colourFrom(in);
                switch (in.below(3)) {
                    case 0:
                        target.apply(
                            [&](Canvas c) {
                                raster::fillPolygon(c, std::span(&curve, 1),
                                                    raster::FillRule::EvenOdd, colour);
                            },
                            within32Bits(std::span(&curve, 1)));
                        break;
                    case 1: {
                        const double penWidth = widthFrom(in);
                        target.apply([&](Canvas c) {
                            raster::strokeWide(c, std::span(&curve, 1), penWidth, colour);
                        });
                        break;
                    }
                    default:
                        target.apply(
                            [&](Canvas c) { raster::strokeThin(c, std::span(&curve, 1), colour); });
                        break;
                }
                break;
            }
            case 3: {
                const std::vector<Contour> contours = readContours(in, budget);
                const double penWidth = widthFrom(in);
                const Pixel colour = colourFrom(in);
                target.apply([&](Canvas c) { raster::strokeWide(c, contours, penWidth, colour); });
                break;
            }
            case 4: {
                const std::vector<Contour> contours = readContours(in, budget);
                const Pixel colour = colourFrom(in);
                target.apply([&](Canvas c) { raster::strokeThin(c, contours, colour); });
                break;
            }
            default: {
                const int l = in.coordinate(), t = in.coordinate();
                const int r = in.coordinate(), b = in.coordinate();
                const Pixel colour = colourFrom(in);
                target.apply([&](Canvas c) { raster::fillRect(c, l, t, r, b, colour); });
                break;
            }
        }
    }
    return 0;
}
