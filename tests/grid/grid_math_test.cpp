// Grid coordinates, rotations, projection and the long-run angle, held
// against exact figures (bit patterns and device points).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "grid.h"

namespace {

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
    for (const Case& c : {Case{50, 0x3D23D70A, 0x3F7FFFFF}, Case{15, 0x3E088889, 0x3F800001},
                          Case{51, 0x3D20A0A1, 0x3F800001}}) {
        SCOPED_TRACE(c.gridSize);
        const float step = gridStepFor(c.gridSize);
        EXPECT_EQ(bits(step), c.step);
        EXPECT_EQ(gridX(0, step), -1.0f);
        EXPECT_EQ(gridY(0, step), 1.0f);
        EXPECT_EQ(bits(gridX(c.gridSize, step)), c.lastColumn);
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
    const float step = gridStepFor(50);
    for (const auto& [cx, cy] : {std::pair{392, 280}, std::pair{200, 200}, std::pair{1001, 777}}) {
        for (int k = 0; k <= 50; ++k) {
            const ModelPoint column{gridX(k, step), 0.0f, 0.0f};
            const ModelPoint row{0.0f, gridY(k, step), 0.0f};
            EXPECT_EQ(projectPoint(column, 200, (float)cx, (float)cy).x - cx, kOffsets[k]) << k;
            EXPECT_EQ(projectPoint(row, 200, (float)cx, (float)cy).y - cy, kOffsets[k]) << k;
        }
    }
}

TEST(Projection, TruncatesTowardZeroLeftOfAndAboveTheClientArea) {
    // -0.5 becomes 0 and -1.5 becomes -1, on both axes.
    EXPECT_EQ(projectPoint({-0.0025f, 0.0025f, 0.0f}, 200, 0.0f, 0.0f).x, 0);
    EXPECT_EQ(projectPoint({-0.0025f, 0.0025f, 0.0f}, 200, 0.0f, 0.0f).y, 0);
    EXPECT_EQ(projectPoint({-0.0075f, 0.0075f, 0.0f}, 200, 0.0f, 0.0f).x, -1);
    EXPECT_EQ(projectPoint({-0.0075f, 0.0075f, 0.0f}, 200, 0.0f, 0.0f).y, -1);
}

TEST(Rotation, OneTickTurnsTheCornersCounterClockwise) {
    const float angle = advanceAngle(0.0f, 0.01f);
    EXPECT_EQ(bits(angle), 0x3C23D70Au);
    const float c = singleCos(angle);
    const float s = singleSin(angle);
    EXPECT_EQ(bits(c), 0x3F7FFCB9u);
    EXPECT_EQ(bits(s), 0x3C23D657u);

    const float step = gridStepFor(50);
    struct Corner {
        int column, row;
        int dx, dy;
    };
    const int cx = 392, cy = 280;
    for (const Corner& corner : {Corner{0, 0, -202, -198}, Corner{50, 0, 197, -202},
                                 Corner{0, 50, -198, 201}, Corner{50, 50, 201, 197}}) {
        ModelPoint point{gridX(corner.column, step), gridY(corner.row, step), 0.0f};
        rotateXY(point, c, s);
        const POINT device = projectPoint(point, 200, (float)cx, (float)cy);
        EXPECT_EQ(device.x - cx, corner.dx) << corner.column << "," << corner.row;
        EXPECT_EQ(device.y - cy, corner.dy) << corner.column << "," << corner.row;
    }
}

TEST(Rotation, ProductsAreWideAndEachResultRoundedOnce) {
    // With c = s = 0.70710677, x = 1 and y = gridY(1) of 15, forming the
    // products in float would give a different y.
    const float c = fromBits(0x3F3504F3);
    ModelPoint point{1.0f, gridY(1, gridStepFor(15)), 0.25f};
    const ModelPoint before = point;
    rotateXY(point, c, c);
    EXPECT_EQ(point.x, (float)((double)c * before.x - (double)c * before.y));
    EXPECT_EQ(point.y, (float)((double)c * before.x + (double)c * before.y));
    EXPECT_EQ(point.z, before.z);
    const ModelPoint turned = point;
    rotateYZ(point, c, c);
    EXPECT_EQ(point.x, turned.x);
    EXPECT_EQ(point.y, (float)((double)c * turned.y - (double)c * turned.z));
    EXPECT_EQ(point.z, (float)((double)c * turned.y + (double)c * turned.z));
}

TEST(AngleAccumulation, EarlyValuesAreTheFloatSumsNotMultiples) {
    struct Case {
        float step;
        int ticks;
        std::uint32_t expected;
    };
    for (const Case& c : {Case{0.01f, 157, 0x3FC8F5B9u}, Case{0.05f, 20, bits(1.0000001f)},
                          Case{0.05f, 1000, bits(49.999523f)}}) {
        float angle = 0.0f;
        for (int i = 0; i < c.ticks; ++i) angle = advanceAngle(angle, c.step);
        EXPECT_EQ(bits(angle), c.expected) << c.ticks;
    }
    // Below 256 the flat grid's step stays within 0.06 % of 0.01.
    float angle = 0.0f;
    while (angle < 256.0f) {
        const float next = advanceAngle(angle, 0.01f);
        EXPECT_NEAR((double)next - angle, 0.01, 0.01 * 0.0006) << angle;
        angle = next;
    }
}

}  // namespace
