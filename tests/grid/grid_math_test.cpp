// Grid coordinates, rotations, projection and the long-run angle, held
// against exact figures (bit patterns and device points).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "grid.h"
#include "programs_table.h"

namespace {

using testing_support::kGridspin;
using testing_support::kMeshtilt;
using testing_support::kWavetilt;

// Checks the grid helpers on their own, without a window, mostly by comparing whole float bit
// patterns so that even a one-unit rounding change fails. A point takes the same path in the
// projection and rotation tests: a grid index becomes a model coordinate, rotateXY and then
// rotateYZ may turn it in place, and projectPoint cuts it to whole pixels. The expected pixels
// rest on the exact rounding of the earlier stages, so a changed step or angle pattern can also
// move the device points. Angles are built by repeated advanceAngle calls from zero.
std::uint32_t bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}
float fromBits(std::uint32_t value) {
    return std::bit_cast<float>(value);
}

TEST(GridCoordinates, StepAndEndsHaveTheirBitPatterns) {
    struct Case {
        int gridSize;
        std::uint32_t step;
        std::uint32_t lastColumn;
    };
    // The last column misses 1 by one float either way. For 50 cells, 50 * 0.0399999991 - 1 is
    // 0.9999999553, nearest to 0x3F7FFFFF. Rounding the product to float first would give 2, and
    // so exactly 1.
    for (const Case& c : {Case{kGridspin.gridSize, 0x3D23D70A, 0x3F7FFFFF},
                          Case{kMeshtilt.gridSize, 0x3E088889, 0x3F800001},
                          Case{kWavetilt.gridSize, 0x3D20A0A1, 0x3F800001}}) {
        SCOPED_TRACE(c.gridSize);
        const float step = gridStepFor(c.gridSize);
        EXPECT_EQ(bits(step), c.step);
        EXPECT_EQ(gridX(0, step), -1.0f);
        EXPECT_EQ(gridY(0, step), 1.0f);
        EXPECT_EQ(bits(gridX(c.gridSize, step)), c.lastColumn);
        // There is one more line than cells, hence the inclusive bound. The exact negation matters
        // later: the diagonal cancels to zero only because of it.
        for (int k = 0; k <= c.gridSize; ++k) EXPECT_EQ(gridY(k, step), -gridX(k, step)) << k;
    }
}

// The unturned 50 x 50 grid: its lines fall at these offsets from any
// whole-number centre, irregularly, because the projection truncates.
const int kOffsets[51] = {-200, -192, -185, -176, -169, -161, -152, -145, -137, -128, -121,
                          -113, -104, -97,  -88,  -81,  -73,  -65,  -57,  -49,  -41,  -33,
                          -25,  -17,  -9,   -1,   7,    15,   23,   31,   39,   47,   55,
                          63,   71,   79,   87,   95,   103,  111,  119,  127,  135,  143,
                          151,  159,  167,  175,  183,  191,  199};

TEST(Projection, UnturnedGridLinesFallAtTruncatedOffsets) {
    const float step = gridStepFor(kGridspin.gridSize);
    // No centre is below 200, the grid's reach in pixels, so no sum goes negative and truncation
    // cuts the same way at each of them.
    for (const auto& [cx, cy] : {std::pair{392, 280}, std::pair{200, 200}, std::pair{1001, 777}}) {
        for (int k = 0; k <= kGridspin.gridSize; ++k) {
            const ModelPoint column{gridX(k, step), 0.0f, 0.0f};
            const ModelPoint row{0.0f, gridY(k, step), 0.0f};
            EXPECT_EQ(projectPoint(column, kGridspin.scale, (float)cx, (float)cy).x - cx,
                      kOffsets[k])
                << k;
            // Model y points up and device y down, so row 0 at y = 1 lands at -200 and the
            // columns' table serves the rows too.
            EXPECT_EQ(projectPoint(row, kGridspin.scale, (float)cx, (float)cy).y - cy, kOffsets[k])
                << k;
        }
    }
}

TEST(Projection, TruncatesTowardZeroLeftOfAndAboveTheClientArea) {
    // -0.5 becomes 0 and -1.5 becomes -1, on both axes.
    EXPECT_EQ(projectPoint({-0.0025f, 0.0025f, 0.0f}, 200, 0.0f, 0.0f).x, 0);
    EXPECT_EQ(projectPoint({-0.0025f, 0.0025f, 0.0f}, 200, 0.0f, 0.0f).y, 0);
    // Rounding down would give -2 here, and -1 for the pair above.
    EXPECT_EQ(projectPoint({-0.0075f, 0.0075f, 0.0f}, 200, 0.0f, 0.0f).x, -1);
    EXPECT_EQ(projectPoint({-0.0075f, 0.0075f, 0.0f}, 200, 0.0f, 0.0f).y, -1);
}

TEST(Rotation, OneTickTurnsTheCornersCounterClockwise) {
    const float angle = advanceAngle(0.0f, kGridspin.angleStep);
    EXPECT_EQ(bits(angle), 0x3C23D70Au);
    const float c = singleCos(angle);
    const float s = singleSin(angle);
    EXPECT_EQ(bits(c), 0x3F7FFCB9u);
    EXPECT_EQ(bits(s), 0x3C23D657u);

    const float step = gridStepFor(kGridspin.gridSize);
    struct Corner {
        int column, row;
        int dx, dy;
    };
    const int cx = 392, cy = 280;
    const int n = kGridspin.gridSize;
    // Corner (0, 0) starts at (-1, 1) and turns to about (-1.00995, 0.98995). Times 200 that is
    // 190.01 across and 82.01 down, cut to 190 and 82: offsets -202 and -198.
    for (const Corner& corner : {Corner{0, 0, -202, -198}, Corner{n, 0, 197, -202},
                                 Corner{0, n, -198, 201}, Corner{n, n, 201, 197}}) {
        ModelPoint point{gridX(corner.column, step), gridY(corner.row, step), 0.0f};
        rotateXY(point, c, s);
        const POINT device = projectPoint(point, kGridspin.scale, (float)cx, (float)cy);
        EXPECT_EQ(device.x - cx, corner.dx) << corner.column << "," << corner.row;
        EXPECT_EQ(device.y - cy, corner.dy) << corner.column << "," << corner.row;
    }
}

// The tilting grids' fixed turn: its cosine and sine are one float, so the
// diagonal from (-1, 1) to (1, -1) lands exactly on the x axis, the axis of
// the tilt, with its ends 282.84 pixels either side of the centre.
TEST(Rotation, TheFixedTurnLaysTheDiagonalOnTheTiltAxis) {
    const float turn = fromBits(0x3F3504F3);  // 0.707106769084930419921875
    for (int n : {kMeshtilt.gridSize, kWavetilt.gridSize}) {
        SCOPED_TRACE(n);
        const float step = gridStepFor(n);
        for (int k = 0; k <= n; ++k) {
            ModelPoint point{gridX(k, step), gridY(k, step), 0.0f};
            rotateXY(point, turn, turn);
            // The turned y is x * turn + y * turn with y = -x, so the two products cancel exactly.
            EXPECT_EQ(point.y, 0.0f) << k;
            if (k == 0 || k == n) {
                const POINT device = projectPoint(point, kMeshtilt.scale, 400.0f, 300.0f);
                // 400 - 282.84 is 117.16 and 400 + 282.84 is 682.84; both are cut down, so the
                // ends lie 283 and 282 pixels from the centre.
                EXPECT_EQ(device.x, k == 0 ? 117 : 682);
                EXPECT_EQ(device.y, 300);
            }
        }
    }
}

// The turned 15 x 15 grid tilted after 31, 32 and 63 ticks of 0.05: the
// accumulated angle, its cosine, and where the corners (1, 1) and
// (-1, -1) land about the centre (400, 300). Flattest at 31 ticks, upside
// down from 32, open again upside down at 63.
TEST(Rotation, TheTiltFollowsTheAccumulatedAngle) {
    struct Case {
        int ticks;
        float angle;
        float angleCos;
        int topY;
        int bottomY;
    };
    const Case cases[] = {
        {31, 1.5499996f, 0.020795234f, 294, 305},
        {32, 1.5999995f, -0.029199069f, 308, 291},
        {63, 3.1499982f, -0.99996465f, 582, 17},
    };
    const float turn = fromBits(0x3F3504F3);
    const float step = gridStepFor(kMeshtilt.gridSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        float angle = 0.0f;
        // The ticks are replayed one by one because 31 * 0.05 in a single product would miss the
        // rounding gathered on the way to 1.5499996.
        for (int i = 0; i < c.ticks; ++i) angle = advanceAngle(angle, kMeshtilt.angleStep);
        EXPECT_EQ(bits(angle), bits(c.angle));
        const float angleCos = singleCos(angle);
        const float angleSin = singleSin(angle);
        EXPECT_EQ(bits(angleCos), bits(c.angleCos));

        ModelPoint top{gridX(kMeshtilt.gridSize, step), gridY(0, step), 0.0f};
        ModelPoint bottom{gridX(0, step), gridY(kMeshtilt.gridSize, step), 0.0f};
        // The fixed turn must come first, as it brings both corners onto the y axis. Tilting first
        // would leave the top corner at x = 538 after 31 ticks instead of 400.
        for (ModelPoint* corner : {&top, &bottom}) {
            rotateXY(*corner, turn, turn);
            rotateYZ(*corner, angleCos, angleSin);
        }
        const POINT topDevice = projectPoint(top, kMeshtilt.scale, 400.0f, 300.0f);
        const POINT bottomDevice = projectPoint(bottom, kMeshtilt.scale, 400.0f, 300.0f);
        EXPECT_EQ(topDevice.x, 400);
        // At 31 ticks the top corner's height is 282.84 * 0.0208, about 5.88 pixels: 294.12 is cut
        // to 294, and the bottom corner's 305.88 to 305.
        EXPECT_EQ(topDevice.y, c.topY);
        EXPECT_EQ(bottomDevice.x, 400);
        EXPECT_EQ(bottomDevice.y, c.bottomY);
    }
}

TEST(AngleAccumulation, EarlyValuesAreTheFloatSumsNotMultiples) {
    struct Case {
        float step;
        int ticks;
        std::uint32_t expected;
    };
    // The drift goes both ways: 20 ticks of 0.05 end just above 1, 1000 ticks end below 50.
    for (const Case& c : {Case{kGridspin.angleStep, 157, 0x3FC8F5B9u},
                          Case{kMeshtilt.angleStep, 20, bits(1.0000001f)},
                          Case{kMeshtilt.angleStep, 1000, bits(49.999523f)}}) {
        float angle = 0.0f;
        for (int i = 0; i < c.ticks; ++i) angle = advanceAngle(angle, c.step);
        EXPECT_EQ(bits(angle), c.expected) << c.ticks;
    }
    // Below 256 the flat grid's step stays within 0.06 % of 0.01.
    float angle = 0.0f;
    // From 128 to 256 floats lie 2^-16 apart and the step lands as 655 of them, 0.0099945, inside
    // the tolerance. Past 256 it would land as 0.0100098, outside it.
    while (angle < 256.0f) {
        const float next = advanceAngle(angle, kGridspin.angleStep);
        EXPECT_NEAR((double)next - angle, 0.01, 0.01 * 0.0006) << angle;
        angle = next;
    }
}

}  // namespace
