// The clover's in-place turn and projection, against exact figures.
#include "clover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "programs_table.h"

namespace {

std::uint32_t bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

class CloverTurn : public ::testing::Test {
  protected:
    // The outline is the scene's state: every test starts from the program's
    // initial outline and leaves it so.
    void SetUp() override {
        std::copy(std::begin(cloverOutline), std::end(cloverOutline), initial);
    }
    void TearDown() override { std::copy(std::begin(initial), std::end(initial), cloverOutline); }

    static double radius(const ModelPoint& p) { return std::hypot((double)p.x, (double)p.y); }

    ModelPoint initial[13];
};

TEST_F(CloverTurn, ConstantsHaveTheirBitPatterns) {
    EXPECT_EQ(bits(cloverStep), 0x3D0EFA35u);
    EXPECT_EQ(bits(cloverOutline[0].x), 0xBE4CCCCDu);
    EXPECT_EQ(bits(cloverOutline[0].y), 0x3E4CCCCDu);
    EXPECT_EQ(bits(cloverOutline[1].y), 0x3F800000u);
    turnCloverOutline();
    EXPECT_EQ(bits(stepCos), 0x3F7FD814u);
    EXPECT_EQ(bits(stepSin), 0x3D0EF2C6u);
}

TEST_F(CloverTurn, FirstFramePointsAboutTheCentre) {
    centerX = 300.0f;
    centerY = 300.0f;
    projectCloverOutline();
    // Single-precision 0.2 lies just above 0.2, and the value truncates.
    EXPECT_EQ(cloverDevicePoints[0].x, 239);
    EXPECT_EQ(cloverDevicePoints[0].y, 239);
    turnCloverOutline();
    projectCloverOutline();
    EXPECT_EQ(cloverDevicePoints[0].x, 237);
    EXPECT_EQ(cloverDevicePoints[0].y, 242);
    EXPECT_EQ(cloverDevicePoints[1].x, -10);
    EXPECT_EQ(cloverDevicePoints[1].y, 10);
}

TEST_F(CloverTurn, RoundingAccumulatesInTheStoredOutline) {
    for (int paint = 1; paint <= 100000; ++paint) {
        turnCloverOutline();
        // The figure always ends where it starts.
        ASSERT_EQ(bits(cloverOutline[12].x), bits(cloverOutline[0].x)) << paint;
        ASSERT_EQ(bits(cloverOutline[12].y), bits(cloverOutline[0].y)) << paint;
        if (paint == static_cast<int>(360.0f / testing_support::kCloverspin.turnDegrees)) {
            // A full turn: back near the start, but not bit for bit.
            bool identical = true;
            for (int i = 0; i < 13; ++i) {
                EXPECT_NEAR(cloverOutline[i].x, initial[i].x, 1e-5) << i;
                EXPECT_NEAR(cloverOutline[i].y, initial[i].y, 1e-5) << i;
                identical = identical && bits(cloverOutline[i].x) == bits(initial[i].x) &&
                            bits(cloverOutline[i].y) == bits(initial[i].y);
            }
            EXPECT_FALSE(identical);
        }
    }
    // stepCos^2 + stepSin^2 exceeds 1 by about 2.7e-8: about 0.13 % growth.
    for (int i = 0; i < 13; ++i) {
        const double growth = radius(cloverOutline[i]) / radius(initial[i]) - 1.0;
        EXPECT_NEAR(growth, 0.0013, 0.0001) << i;
    }
}

TEST_F(CloverTurn, NegativeDeviceCoordinatesTruncateTowardZero) {
    centerX = 0.0f;
    centerY = 0.0f;
    // 300 * -0.012333 is about -3.7, which becomes -3.
    cloverOutline[5] = {-0.012333f, 0.012333f, 0.0f};
    projectCloverOutline();
    EXPECT_EQ(cloverDevicePoints[5].x, -3);
    EXPECT_EQ(cloverDevicePoints[5].y, -3);
}

}  // namespace
