// One-pixel lines with the platform's half-open rule.
//
// A segment lights the pixels from its start up to but not including its end.
// Along the longer axis (x when the extents are equal) each step lights the
// pixel of the shorter axis nearest to the exact line; an exact tie goes to
// the smaller coordinate. Clipping never moves a pixel: the pixels drawn
// inside the canvas are exactly those of the unclipped line, and the work is
// proportional to the visible part, for any 32-bit end points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/canvas.h"

namespace raster {

// A line with an end outside the canvas: only its visible steps are walked.
void drawClippedLine(const Canvas& canvas, IntPoint from, IntPoint to, Pixel colour);

// A line with both ends inside the canvas lights a pixel at every step, so
// it is walked without any clipping. Always inline: it is the loop of every
// line drawn one by one, and of the lines drawLinesInside cannot batch.
// (Taking the minor step with arithmetic instead of a choice was measured:
// faster for the wave's lines, slower for the flat grids', and slower over
// all.)
[[gnu::always_inline]] inline void drawLineInside(const Canvas& canvas, IntPoint from, IntPoint to,
                                                  Pixel colour) {
    const std::int64_t dx = std::int64_t{to.x} - from.x;
    const std::int64_t dy = std::int64_t{to.y} - from.y;
    const std::int64_t xExtent = dx < 0 ? -dx : dx;
    const std::int64_t yExtent = dy < 0 ? -dy : dy;
    const bool xMajor = xExtent >= yExtent;
    const std::int64_t steps = xMajor ? xExtent : yExtent;
    const std::int64_t minorExtent = xMajor ? yExtent : xExtent;
    const bool minorFalls = (xMajor ? dy : dx) < 0;
    const std::ptrdiff_t xStep = dx < 0 ? -1 : 1;
    const std::ptrdiff_t yStep = dy < 0 ? -std::ptrdiff_t{canvas.stride} : canvas.stride;
    const std::ptrdiff_t majorStep = xMajor ? xStep : yStep;
    const std::ptrdiff_t minorStep = xMajor ? yStep : xStep;
    // Step k lights the minor coordinate nearest to the exact line, ties to
    // the smaller one. The remainder counts down to the next minor step; a
    // line whose minor coordinate falls starts one lower, so that the tie it
    // reaches at zero steps towards the smaller coordinate as well.
    const std::int64_t increment = 2 * minorExtent;
    const std::int64_t denominator = 2 * steps;
    std::int64_t remainder = steps - (minorFalls ? 1 : 0);
    Pixel* at = canvas.pixels + static_cast<std::ptrdiff_t>(from.y - canvas.top) * canvas.stride +
                (from.x - canvas.left);
    const std::int64_t wrapped = denominator - increment;
    for (std::int64_t k = 0; k < steps; ++k) {
        *at = colour;
        // Both successors of the remainder at once, so that the choice is
        // the only step between one remainder and the next.
        const std::int64_t lowered = remainder - increment;
        const std::int64_t raised = remainder + wrapped;
        const bool moves = lowered < 0;
        remainder = moves ? raised : lowered;
        at += moves ? majorStep + minorStep : majorStep;
    }
}

struct LineSegment {
    IntPoint from;
    IntPoint to;
};

// Many lines of one colour, each with both ends inside the canvas: the
// pixels drawLineInside lights for each of them, in no particular order.
void drawLinesInside(const Canvas& canvas, const LineSegment* lines, std::size_t count,
                     Pixel colour);

// The builds of drawLinesInside's walk: Baseline for every processor the
// program runs on (SSE2 on x86-64), Avx2 for x86 processors that have it.
// drawLinesInside takes the widest the processor can run.
enum class LineWalk { Baseline, Avx2 };
// Every build there is, narrowest first; a new build goes here as well.
inline constexpr LineWalk kLineWalks[] = {LineWalk::Baseline, LineWalk::Avx2};
bool lineWalkAvailable(LineWalk walk);
// The same with the build named, for tests; one the processor cannot run
// gives way to Baseline.
void drawLinesInside(LineWalk walk, const Canvas& canvas, const LineSegment* lines,
                     std::size_t count, Pixel colour);

inline void drawLine(const Canvas& canvas, IntPoint from, IntPoint to, Pixel colour) {
    if (canvas.contains(from.x, from.y) && canvas.contains(to.x, to.y))
        drawLineInside(canvas, from, to, colour);
    else
        drawClippedLine(canvas, from, to, colour);
}

}  // namespace raster
