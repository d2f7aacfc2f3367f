// Tests of drawLine, the one-pixel half-open line: the exact pixels of small
// lines in every direction, clipping that never moves a pixel, and end points
// at the limits of the 32-bit range.
#include "raster/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "test_image.h"

namespace raster {
namespace {

using test::kBackground;
using test::kInk;
using test::picture;
using test::TestImage;

struct LineCase {
    const char* name;
    IntPoint from;
    IntPoint to;
    std::string expected;
};

// The start pixel is lit and the end pixel is not; along the longer axis
// each step lights the nearest pixel of the shorter one, ties going to the
// smaller coordinate whichever way the line runs.
TEST(DrawLine, SmallLinesLightTheExpectedPixels) {
    const LineCase cases[] = {
        {"horizontal",
         {1, 1},
         {5, 1},
         picture({
             "......",
             ".####.",
             "......",
             "......",
             "......",
         })},
        {"horizontal reversed",
         {5, 1},
         {1, 1},
         picture({
             "......",
             "..####",
             "......",
             "......",
             "......",
         })},
        {"vertical",
         {2, 0},
         {2, 3},
         picture({
             "..#...",
             "..#...",
             "..#...",
             "......",
             "......",
         })},
        {"vertical reversed",
         {2, 3},
         {2, 0},
         picture({
             "......",
             "..#...",
             "..#...",
             "..#...",
             "......",
         })},
        {"diagonal",
         {0, 0},
         {3, 3},
         picture({
             "#.....",
             ".#....",
             "..#...",
             "......",
             "......",
         })},
        {"diagonal reversed",
         {3, 3},
         {0, 0},
         picture({
             "......",
             ".#....",
             "..#...",
             "...#..",
             "......",
         })},
        {"anti-diagonal",
         {0, 3},
         {3, 0},
         picture({
             "......",
             "..#...",
             ".#....",
             "#.....",
             "......",
         })},
        {"x-major without ties",
         {0, 0},
         {5, 2},
         picture({
             "##....",
             "..##..",
             "....#.",
             "......",
             "......",
         })},
        {"x-major ties go up",
         {0, 0},
         {4, 2},
         picture({
             "##....",
             "..##..",
             "......",
             "......",
             "......",
         })},
        {"x-major ties reversed",
         {4, 2},
         {0, 0},
         picture({
             ".#....",
             "..##..",
             "....#.",
             "......",
             "......",
         })},
        {"x-major rising ties",
         {0, 2},
         {4, 0},
         picture({
             "...#..",
             ".##...",
             "#.....",
             "......",
             "......",
         })},
        {"y-major ties go left",
         {0, 0},
         {2, 4},
         picture({
             "#.....",
             "#.....",
             ".#....",
             ".#....",
             "......",
         })},
        {"y-major ties reversed",
         {2, 4},
         {0, 0},
         picture({
             "......",
             "#.....",
             ".#....",
             ".#....",
             "..#...",
         })},
        {"single point draws nothing",
         {2, 2},
         {2, 2},
         picture({
             "......",
             "......",
             "......",
             "......",
             "......",
         })},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(6, 5);
        drawLine(image.canvas(), c.from, c.to, kInk);
        EXPECT_EQ(image.ascii(), c.expected);
        EXPECT_TRUE(image.guardsIntact());
    }
}

// A line with both ends inside takes its own walk; it must light what the
// clipping walk lights for the same line, for every pair of ends in a 10 x 10
// square (every slope, direction and tie of lines up to 9 long).
TEST(DrawLine, TheInsideWalkLightsWhatTheClippingWalkLights) {
    constexpr int kSide = 10;
    int mismatched = 0;
    for (int a = 0; a < kSide * kSide; ++a)
        for (int b = 0; b < kSide * kSide; ++b) {
            const IntPoint from{a % kSide, a / kSide};
            const IntPoint to{b % kSide, b / kSide};
            TestImage inside(kSide, kSide);
            TestImage clipped(kSide, kSide);
            drawLineInside(inside.canvas(), from, to, kInk);
            drawClippedLine(clipped.canvas(), from, to, kInk);
            if (inside.ascii() != clipped.ascii() && ++mismatched <= 3)
                ADD_FAILURE() << "(" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y
                              << "):" << inside.ascii() << "clipped:" << clipped.ascii();
        }
    EXPECT_EQ(mismatched, 0);
}

// Lines drawn many at once light what each lights drawn alone: batches of
// short lines of every slope and direction, lines of no steps among them,
// now and then a long one, and counts that leave a part batch, drawn into a
// view that is part of a larger canvas.
TEST(DrawLine, ManyLinesAtOnceLightWhatEachLightsAlone) {
    constexpr int kWidth = 70, kHeight = 50;
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), reach(-9, 9);
    std::uniform_int_distribution<int> chance(0, 99);
    for (int round = 0; round < 200; ++round) {
        const int left = round % 5, top = round % 3;
        std::vector<LineSegment> lines(static_cast<std::size_t>(round % 41));
        for (LineSegment& line : lines) {
            line.from = {left + x(random) % (kWidth - left), top + y(random) % (kHeight - top)};
            const int kind = chance(random);
            line.to = kind < 10 ? line.from
                      : kind < 15
                          ? IntPoint{left + x(random) % (kWidth - left),
                                     top + y(random) % (kHeight - top)}
                          : IntPoint{std::clamp(line.from.x + reach(random), left, kWidth - 1),
                                     std::clamp(line.from.y + reach(random), top, kHeight - 1)};
        }
        TestImage alone(kWidth, kHeight);
        for (const LineSegment& line : lines)
            drawLineInside(subCanvas(alone.canvas(), left, top, kWidth, kHeight), line.from,
                           line.to, kInk);
        // Every build of the walk the processor can run.
        for (const LineWalk walk : kLineWalks) {
            if (!lineWalkAvailable(walk)) continue;
            TestImage together(kWidth, kHeight);
            drawLinesInside(walk, subCanvas(together.canvas(), left, top, kWidth, kHeight),
                            lines.data(), lines.size(), kInk);
            ASSERT_EQ(together.ascii(), alone.ascii())
                << "round " << round << ", walk " << static_cast<int>(walk);
            EXPECT_TRUE(together.guardsIntact());
        }
    }
}

// A small canvas sees exactly the pixels that the same line, drawn whole on a
// large canvas, has in the matching window.
TEST(DrawLine, ClippedLinesMatchTheUnclippedOnes) {
    constexpr int kWindowWidth = 32, kWindowHeight = 24;
    constexpr int kOffset = 500, kBigSize = 1100;
    TestImage big(kBigSize, kBigSize);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> coordinate(-kOffset + 1, kBigSize - kOffset - 1);

    for (int i = 0; i < 300; ++i) {
        const IntPoint from{coordinate(random), coordinate(random)};
        const IntPoint to{coordinate(random), coordinate(random)};
        SCOPED_TRACE(testing::Message() << "line " << i << ": (" << from.x << ", " << from.y
                                        << ") to (" << to.x << ", " << to.y << ")");
        TestImage window(kWindowWidth, kWindowHeight);
        drawLine(window.canvas(), from, to, kInk);
        EXPECT_TRUE(window.guardsIntact());

        const IntPoint bigFrom{from.x + kOffset, from.y + kOffset};
        const IntPoint bigTo{to.x + kOffset, to.y + kOffset};
        drawLine(big.canvas(), bigFrom, bigTo, kInk);
        int mismatches = 0;
        for (int y = 0; y < kWindowHeight; ++y)
            for (int x = 0; x < kWindowWidth; ++x)
                mismatches += window.isInk(x, y) != big.isInk(x + kOffset, y + kOffset);
        EXPECT_EQ(mismatches, 0);
        drawLine(big.canvas(), bigFrom, bigTo, kBackground);
    }
}

TEST(DrawLine, EndPointsAtThe32BitLimitsDrawTheRightPixels) {
    constexpr std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    const LineCase cases[] = {
        {"main diagonal",
         {kMin, kMin},
         {kMax, kMax},
         picture({
             "#.......",
             ".#......",
             "..#.....",
             "...#....",
             "....#...",
             ".....#..",
             "......#.",
             ".......#",
         })},
        {"main diagonal reversed",
         {kMax, kMax},
         {kMin, kMin},
         picture({
             "#.......",
             ".#......",
             "..#.....",
             "...#....",
             "....#...",
             ".....#..",
             "......#.",
             ".......#",
         })},
        // Crosses x = 0 just past the half-way point, so row 1 is nearer there.
        {"full width, one row of rise",
         {kMin, 0},
         {kMax, 1},
         picture({
             "........",
             "########",
             "........",
             "........",
             "........",
             "........",
             "........",
             "........",
         })},
        {"vertical, reversed",
         {5, kMax},
         {5, kMin},
         picture({
             ".....#..",
             ".....#..",
             ".....#..",
             ".....#..",
             ".....#..",
             ".....#..",
             ".....#..",
             ".....#..",
         })},
        {"anti-diagonal x + y = 7",
         {kMax, 7 - kMax},
         {7 - kMax, kMax},
         picture({
             ".......#",
             "......#.",
             ".....#..",
             "....#...",
             "...#....",
             "..#.....",
             ".#......",
             "#.......",
         })},
        {"horizontal",
         {kMin, 3},
         {kMax, 3},
         picture({
             "........",
             "........",
             "........",
             "########",
             "........",
             "........",
             "........",
             "........",
         })},
        {"entirely outside",
         {kMin, kMin},
         {kMin, kMax},
         picture({
             "........",
             "........",
             "........",
             "........",
             "........",
             "........",
             "........",
             "........",
         })},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(8, 8);
        drawLine(image.canvas(), c.from, c.to, kInk);
        EXPECT_EQ(image.ascii(), c.expected);
        EXPECT_TRUE(image.guardsIntact());
    }
}

}  // namespace
}  // namespace raster
