// Many one-pixel lines of one colour, walked eight at a time.
//
// The lines of a grid are a few pixels long, and walked one by one each ends
// in a mispredicted loop exit and starts with a chain of set-up that the
// next line cannot overlap. Since every line here has the same colour, the
// order of the stores does not matter and a pixel may be stored twice: so
// eight lines are set up side by side in vector registers and walked in
// lock step for as many steps as the longest of them has, each line staying
// on its last pixel once it has lit it. The steps are those of
// drawLineInside, lane by lane.
//
// On x86 the same walk is built twice, for the baseline (SSE2 on x86-64)
// and for AVX2, and the widest the processor has is taken. With AVX2's
// three-operand forms and its 32-bit multiply the walk needs fewer copies
// and no stand-in for the multiply: some 10 % faster (measured). Both give
// the same pixels, integers all the way.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "raster/line.h"

namespace raster {
namespace {

// Four lanes of 32-bit integers: one SSE2 or NEON register. Offsets and
// remainders fit when the canvas passes fitsLanes.
typedef std::int32_t Lanes __attribute__((vector_size(16)));
constexpr int kLanes = 4;
constexpr int kGroups = 2;  // measured: two groups walked together beat one, three and four
constexpr int kBatch = kLanes * kGroups;

// A batch whose longest line has more steps than this is walked line by
// line, so that one long line does not make seven short ones repeat their
// last store all the way.
constexpr std::int32_t kMostSteps = 32;

// Every pixel offset and every doubled extent of a line inside the canvas
// fits a lane.
bool fitsLanes(const Canvas& canvas) {
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max() / 2;
    return std::int64_t{canvas.stride} * canvas.height < kLimit && canvas.width < kLimit &&
           canvas.height < kLimit;
}

// Four lines' walks: the pixel each is on, its remainder and what it steps by.
struct Walks {
    Lanes offset;     // of the current pixel from canvas.pixels
    Lanes remainder;  // counts down to the next minor step, as in drawLineInside
    Lanes increment;
    Lanes wrapped;
    Lanes majorStep;
    Lanes diagonalStep;
    Lanes lastStep;  // steps - 1: the walk stays put from here on
};

Walks setUp(const Canvas& canvas, const LineSegment* lines) {
    // Each line is one register's worth, (x0, y0, x1, y1); four of them
    // are turned into one register of each.
    static_assert(sizeof(LineSegment) == sizeof(Lanes));
    Lanes line[kLanes];
    std::memcpy(line, lines, sizeof line);
    const Lanes low01 = __builtin_shufflevector(line[0], line[1], 0, 4, 1, 5);
    const Lanes low23 = __builtin_shufflevector(line[2], line[3], 0, 4, 1, 5);
    const Lanes high01 = __builtin_shufflevector(line[0], line[1], 2, 6, 3, 7);
    const Lanes high23 = __builtin_shufflevector(line[2], line[3], 2, 6, 3, 7);
    const Lanes x0 = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
    const Lanes y0 = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
    const Lanes x1 = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
    const Lanes y1 = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
    const Lanes zero{};
    const Lanes one = zero + 1;
    const Lanes stride = zero + canvas.stride;
    const Lanes dx = x1 - x0;
    const Lanes dy = y1 - y0;
    const Lanes xExtent = dx < 0 ? -dx : dx;
    const Lanes yExtent = dy < 0 ? -dy : dy;
    const Lanes xMajor = xExtent >= yExtent;
    const Lanes steps = xMajor ? xExtent : yExtent;
    const Lanes minorExtent = xMajor ? yExtent : xExtent;
    const Lanes minorFalls = (xMajor ? dy : dx) < 0;
    const Lanes xStep = dx < 0 ? -one : one;
    const Lanes yStep = dy < 0 ? -stride : stride;
    Walks walks;
    walks.majorStep = xMajor ? xStep : yStep;
    walks.diagonalStep = walks.majorStep + (xMajor ? yStep : xStep);
    walks.increment = 2 * minorExtent;
    walks.wrapped = 2 * steps - walks.increment;
    walks.remainder = steps - (minorFalls & one);
    walks.offset = (y0 - canvas.top) * canvas.stride + (x0 - canvas.left);
    walks.lastStep = steps - 1;
    return walks;
}

// After step k has been lit: the next pixel, unless k was the last step.
void advance(Walks& walks, Lanes k) {
    const Lanes lowered = walks.remainder - walks.increment;
    const Lanes moves = lowered < 0;
    walks.remainder = moves ? walks.remainder + walks.wrapped : lowered;
    const Lanes step = moves ? walks.diagonalStep : walks.majorStep;
    walks.offset += (k < walks.lastStep) & step;
}

Lanes laneMax(Lanes a, Lanes b) {
    return a > b ? a : b;
}

Lanes laneMin(Lanes a, Lanes b) {
    return a < b ? a : b;
}

// The walk of drawLinesInside, built into each instruction set's copy.
[[gnu::always_inline]] inline void walkLines(const Canvas& canvas, const LineSegment* lines,
                                             std::size_t count, Pixel colour) {
    std::size_t done = 0;
    if (fitsLanes(canvas)) {
        Pixel* const pixels = canvas.pixels;
        for (; done + kBatch <= count; done += kBatch) {
            Walks walks[kGroups];
            for (int group = 0; group < kGroups; ++group)
                walks[group] = setUp(canvas, lines + done + group * kLanes);
            Lanes most = walks[0].lastStep;
            Lanes least = walks[0].lastStep;
            for (int group = 1; group < kGroups; ++group) {
                most = laneMax(most, walks[group].lastStep);
                least = laneMin(least, walks[group].lastStep);
            }
            const std::int32_t longest =
                std::max(std::max(most[0], most[1]), std::max(most[2], most[3]));
            const std::int32_t shortest =
                std::min(std::min(least[0], least[1]), std::min(least[2], least[3]));
            // A line of no steps lights nothing, and a walk always lights
            // its first pixel.
            if (shortest < 0 || longest >= kMostSteps) {
                for (int line = 0; line < kBatch; ++line)
                    drawLineInside(canvas, lines[done + line].from, lines[done + line].to, colour);
                continue;
            }
            Lanes k{};
            for (std::int32_t step = 0; step <= longest; ++step) {
                for (const Walks& group : walks)
                    for (int lane = 0; lane < kLanes; ++lane) pixels[group.offset[lane]] = colour;
                for (Walks& group : walks) advance(group, k);
                k += 1;
            }
        }
    }
    for (; done < count; ++done) drawLineInside(canvas, lines[done].from, lines[done].to, colour);
}

void walkBaseline(const Canvas& canvas, const LineSegment* lines, std::size_t count, Pixel colour) {
    walkLines(canvas, lines, count, colour);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void walkAvx2(const Canvas& canvas, const LineSegment* lines,
                                      std::size_t count, Pixel colour) {
    walkLines(canvas, lines, count, colour);
}
#endif

using Walk = void (*)(const Canvas&, const LineSegment*, std::size_t, Pixel);

// The build of the walk asked for, or the baseline where the processor
// cannot run it.
Walk walkFor(LineWalk walk) {
#if defined(__x86_64__) || defined(__i386__)
    if (walk == LineWalk::Avx2 && lineWalkAvailable(LineWalk::Avx2)) return walkAvx2;
#else
    static_cast<void>(walk);  // the baseline is the only build here
#endif
    return walkBaseline;
}

}  // namespace

bool lineWalkAvailable(LineWalk walk) {
    switch (walk) {
        case LineWalk::Baseline:
            return true;
        case LineWalk::Avx2:
#if defined(__x86_64__) || defined(__i386__)
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
    }
    return false;
}

void drawLinesInside(LineWalk walk, const Canvas& canvas, const LineSegment* lines,
                     std::size_t count, Pixel colour) {
    walkFor(walk)(canvas, lines, count, colour);
}

void drawLinesInside(const Canvas& canvas, const LineSegment* lines, std::size_t count,
                     Pixel colour) {
    static const Walk widest = walkFor(LineWalk::Avx2);
    widest(canvas, lines, count, colour);
}

}  // namespace raster
