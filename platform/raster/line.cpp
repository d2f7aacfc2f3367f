#include "raster/line.h"

#include <algorithm>
#include <cstdint>

namespace raster {
namespace {

__extension__ typedef __int128 Int128;

// Rounds n / d up, for d > 0.
Int128 ceilDiv(Int128 n, Int128 d) {
    Int128 q = n / d;
    if (n % d != 0 && n > 0) ++q;
    return q;
}

// The segment in terms of its longer axis u and shorter axis v: step k
// (0 <= k < steps) lights u = u0 + uSign * k and v = v0 + ceil((2 k dv - steps) / (2 steps)),
// the nearest v with ties going down.
struct MajorLine {
    std::int64_t u0;
    std::int64_t v0;
    std::int64_t uSign;
    std::int64_t dv;
    std::int64_t steps;

    std::int64_t minorAt(std::int64_t k) const {
        return v0 +
               static_cast<std::int64_t>(ceilDiv(Int128(2) * k * dv - steps, Int128(2) * steps));
    }
};

// The smallest k in [lo, hi) for which pred(k) holds, for a predicate that
// is false and then true over that range; hi when it never holds.
template <typename Pred>
std::int64_t firstTrue(std::int64_t lo, std::int64_t hi, Pred pred) {
    while (lo < hi) {
        std::int64_t mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

}  // namespace

void drawClippedLine(const Canvas& canvas, IntPoint from, IntPoint to, Pixel colour) {
    const std::int64_t dx = std::int64_t(to.x) - from.x;
    const std::int64_t dy = std::int64_t(to.y) - from.y;
    if (dx == 0 && dy == 0) return;

    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const std::int64_t du = xMajor ? dx : dy;
    MajorLine line{xMajor ? from.x : from.y, xMajor ? from.y : from.x, du < 0 ? -1 : 1,
                   xMajor ? dy : dx, du < 0 ? -du : du};
    // The canvas's extent along each axis, [low, limit).
    const std::int64_t uLow = xMajor ? canvas.left : canvas.top;
    const std::int64_t uLimit = xMajor ? canvas.right() : canvas.bottom();
    const std::int64_t vLow = xMajor ? canvas.top : canvas.left;
    const std::int64_t vLimit = xMajor ? canvas.bottom() : canvas.right();

    // Steps whose major coordinate lies inside the canvas.
    std::int64_t kLo, kHi;
    if (line.uSign > 0) {
        kLo = std::max<std::int64_t>(0, uLow - line.u0);
        kHi = std::min<std::int64_t>(line.steps, uLimit - line.u0);
    } else {
        kLo = std::max<std::int64_t>(0, line.u0 - uLimit + 1);
        kHi = std::min<std::int64_t>(line.steps, line.u0 - uLow + 1);
    }
    if (kLo >= kHi) return;

    // The minor coordinate is monotonic in k: narrow the range to the steps
    // where it lies inside the canvas too.
    if (line.dv >= 0) {
        kLo = firstTrue(kLo, kHi, [&](std::int64_t k) { return line.minorAt(k) >= vLow; });
        kHi = firstTrue(kLo, kHi, [&](std::int64_t k) { return line.minorAt(k) >= vLimit; });
    } else {
        kLo = firstTrue(kLo, kHi, [&](std::int64_t k) { return line.minorAt(k) < vLimit; });
        kHi = firstTrue(kLo, kHi, [&](std::int64_t k) { return line.minorAt(k) < vLow; });
    }
    if (kLo >= kHi) return;

    // Walk the visible steps with an exact remainder: numerator = v * denominator - remainder.
    const std::int64_t denominator = 2 * line.steps;
    const std::int64_t increment = 2 * line.dv;
    // At k = 0 the numerator is -steps: v starts at v0 with remainder steps.
    std::int64_t v = line.v0;
    std::int64_t remainder = line.steps;
    if (kLo > 0) {
        const Int128 numerator = Int128(2) * kLo * line.dv - line.steps;
        const Int128 q = ceilDiv(numerator, denominator);
        remainder = static_cast<std::int64_t>(q * denominator - numerator);
        v += static_cast<std::int64_t>(q);
    }
    // Walk by an offset from the canvas's first pixel: a step along the
    // major axis moves it by one pixel or one row, a step of the minor
    // coordinate by the other. Only offsets of visible pixels are used.
    const std::int64_t u = line.u0 + line.uSign * kLo;
    const std::int64_t x = xMajor ? u : v;
    const std::int64_t y = xMajor ? v : u;
    std::ptrdiff_t at =
        static_cast<std::ptrdiff_t>((y - canvas.top) * canvas.stride + (x - canvas.left));
    const std::ptrdiff_t majorStep = xMajor ? line.uSign : line.uSign * canvas.stride;
    const std::ptrdiff_t minorStep = xMajor ? canvas.stride : 1;
    Pixel* const pixels = canvas.pixels;
    // The minor coordinate moves one way only, so each loop has one test.
    if (increment >= 0) {
        for (std::int64_t k = kLo; k < kHi; ++k) {
            pixels[at] = colour;
            at += majorStep;
            remainder -= increment;
            if (remainder < 0) {
                remainder += denominator;
                at += minorStep;
            }
        }
    } else {
        for (std::int64_t k = kLo; k < kHi; ++k) {
            pixels[at] = colour;
            at += majorStep;
            remainder -= increment;
            if (remainder >= denominator) {
                remainder -= denominator;
                at -= minorStep;
            }
        }
    }
}

}  // namespace raster
