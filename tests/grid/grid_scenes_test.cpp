// The three grid scenes' transforms: the tilting grid's corners and the
// wave's worked example, point by point.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "grid.h"
#include "program_grids.h"
#include "programs_table.h"

namespace {

std::uint32_t bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

using testing_support::gridConstantsOf;

const GridConstants kMeshtilt = gridConstantsOf(testing_support::kMeshtilt);
const GridConstants kWavetilt = gridConstantsOf(testing_support::kWavetilt);

// Sets up a scene as its program does, advanced by `ticks`, for a client
// area with the given centre.
void prepare(const GridConstants& constants, int ticks, float cx, float cy) {
    useGridConstants(constants);
    angle = 0.0f;
    turnedGridConstants();
    for (int i = 0; i < ticks; ++i) gridTickAction();
    gridPrePaintStep();
    centerX = cx;
    centerY = cy;
}

POINT vertex(const GridConstants& constants, int column, int row) {
    ModelPoint point{gridX(column, gridStep), gridY(row, gridStep), 0.0f};
    constants.pointTransform(point);
    return projectPoint(point, constants.scale, centerX, centerY);
}

TEST(TurnedGrids, FirstEntryConstants) {
    prepare(kMeshtilt, 0, 400, 300);
    EXPECT_EQ(bits(cos45), 0x3F3504F3u);
    EXPECT_EQ(bits(sin45), 0x3F3504F3u);
    EXPECT_EQ(bits(gridStep), 0x3E088889u);
    useGridConstants(kWavetilt);
    turnedGridConstants();
    EXPECT_EQ(bits(gridStep), 0x3D20A0A1u);
}

// The scene a program takes runs on the constants it was taken for: the
// first entry makes that grid's step, and the fixed turn only for the
// turned grids; the tick adds that program's step.
TEST(GridScenes, ASceneTakenForConstantsRunsOnThem) {
    const GridConstants gridspin = gridConstantsOf(testing_support::kGridspin);
    struct Case {
        const GridConstants& constants;
        const SceneActions& (*sceneFor)(const GridConstants&);
        std::uint32_t step;
        std::uint32_t turnCos;  // 0 where the grid is not turned
    };
    const Case cases[] = {
        {kWavetilt, turnedGridSceneFor, 0x3D20A0A1u, 0x3F3504F3u},
        {gridspin, flatGridSceneFor, 0x3D23D70Au, 0u},
        {kMeshtilt, turnedGridSceneFor, 0x3E088889u, 0x3F3504F3u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constants.gridSize);
        gridStep = 0.0f;
        angle = 0.0f;
        cos45 = 0.0f;
        const SceneActions& scene = c.sceneFor(c.constants);
        scene.firstEntryConstants();
        EXPECT_EQ(bits(gridStep), c.step);
        EXPECT_EQ(bits(cos45), c.turnCos);
        scene.tickAction();
        EXPECT_EQ(angle, c.constants.angleStep);
    }
}

TEST(TiltingGrid, CornersFollowTheTilt) {
    struct Case {
        int ticks;
        float cx, cy;
        POINT left, top, right, bottom;  // grid corners (-1,1), (1,1), (1,-1), (-1,-1)
    };
    const Case cases[] = {
        {0, 400, 300, {117, 300}, {400, 17}, {682, 300}, {400, 582}},
        {31, 400, 300, {117, 300}, {400, 294}, {682, 300}, {400, 305}},
        {32, 400, 300, {117, 300}, {400, 308}, {682, 300}, {400, 291}},
        {63, 400, 300, {117, 300}, {400, 582}, {682, 300}, {400, 17}},
        // 785 x 561: the top corner computes to -2.84 and truncates to -2.
        {0, 392, 280, {109, 280}, {392, -2}, {674, 280}, {392, 562}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        prepare(kMeshtilt, c.ticks, c.cx, c.cy);
        const auto expectAt = [](POINT actual, POINT expected) {
            EXPECT_EQ(actual.x, expected.x);
            EXPECT_EQ(actual.y, expected.y);
        };
        expectAt(vertex(kMeshtilt, 0, 0), c.left);
        expectAt(vertex(kMeshtilt, kMeshtilt.gridSize, 0), c.top);
        expectAt(vertex(kMeshtilt, kMeshtilt.gridSize, kMeshtilt.gridSize), c.right);
        expectAt(vertex(kMeshtilt, 0, kMeshtilt.gridSize), c.bottom);
    }
}

// The point in grid row 0 and column 25, through the program's own steps.
TEST(WaveSurface, WorkedExampleStepByStep) {
    prepare(kWavetilt, 0, 400, 300);
    const float x = gridX(25, gridStep);
    const float y = gridY(0, gridStep);
    EXPECT_EQ(bits(x), bits(-0.019607808f));
    EXPECT_EQ(y, 1.0f);

    // The height to the bit. On the way the scaled squared distance
    // (100.03844) and its root (10.001922) are each rounded to float.
    // Leaving out the first rounding puts the height 9 units in the last
    // place nearer zero, leaving out the second 3 units.
    EXPECT_EQ(bits(waveHeight(x, y)), bits(-0.20950614f));

    // At angle 0 the tilt changes nothing: what is drawn is the fixed turn.
    ModelPoint point{x, y, 0.0f};
    waveGridTransform(point);
    EXPECT_EQ(bits(point.x), bits(-0.72097158f));
    EXPECT_EQ(bits(point.y), bits(0.69324195f));
    EXPECT_EQ(vertex(kWavetilt, 25, 0).x, 255);
    EXPECT_EQ(vertex(kWavetilt, 25, 0).y, 161);

    // Ten ticks on, the height shows through the tilt; x stays.
    prepare(kWavetilt, 10, 400, 300);
    EXPECT_EQ(bits(angle), bits(0.19999997f));
    EXPECT_EQ(bits(angleCos), bits(0.98006660f));
    EXPECT_EQ(bits(angleSin), bits(0.19866930f));
    point = {x, y, 0.0f};
    waveGridTransform(point);
    EXPECT_EQ(bits(point.x), bits(-0.72097158f));
    EXPECT_EQ(bits(point.y), bits(0.72104573f));
    EXPECT_EQ(vertex(kWavetilt, 25, 0).x, 255);
    EXPECT_EQ(vertex(kWavetilt, 25, 0).y, 155);
}

TEST(WaveSurface, VertexNearTheCentreAndTheDiagonalCorners) {
    const float step = gridStepFor(kWavetilt.gridSize);
    EXPECT_NEAR(waveHeight(gridX(25, step), gridY(25, step)), 0.24045, 5e-6);
    EXPECT_NEAR(waveHeight(-1.0f, 1.0f), -0.00124, 5e-6);
    struct Case {
        int ticks;
        int y;
    };
    for (const Case& c : {Case{0, 300}, Case{10, 309}, Case{79, 348}}) {
        prepare(kWavetilt, c.ticks, 400, 300);
        EXPECT_EQ(vertex(kWavetilt, 25, 25).x, 394) << c.ticks;
        EXPECT_EQ(vertex(kWavetilt, 25, 25).y, c.y) << c.ticks;
    }
    // The corners on the tilt axis sit one row above the centre row whenever
    // the tilt's sine is positive, and on it otherwise.
    for (int ticks = 0; ticks < 400; ++ticks) {
        prepare(kWavetilt, ticks, 400, 300);
        const int expectedY = angleSin > 0.0f ? 299 : 300;
        EXPECT_EQ(vertex(kWavetilt, 0, 0).x, 117) << ticks;
        EXPECT_EQ(vertex(kWavetilt, 0, 0).y, expectedY) << ticks;
        EXPECT_EQ(vertex(kWavetilt, kWavetilt.gridSize, kWavetilt.gridSize).x, 682) << ticks;
        EXPECT_EQ(vertex(kWavetilt, kWavetilt.gridSize, kWavetilt.gridSize).y, expectedY) << ticks;
    }
}

TEST(WaveSurface, HeightsStayWithinTheirRange) {
    const float step = gridStepFor(kWavetilt.gridSize);
    float low = 1.0f, high = -1.0f;
    for (int row = 0; row <= kWavetilt.gridSize; ++row)
        for (int column = 0; column <= kWavetilt.gridSize; ++column) {
            const float h = waveHeight(gridX(column, step), gridY(row, step));
            low = std::min(low, h);
            high = std::max(high, h);
        }
    EXPECT_NEAR(low, -0.24999, 5e-6);
    EXPECT_NEAR(high, 0.24994, 5e-6);
}

TEST(WaveSurface, EdgeOnEveryPointLiesNearTheCentreRow) {
    prepare(kWavetilt, 79, 400, 300);
    EXPECT_NEAR(angle, 1.5799991, 5e-8);
    for (int row = 0; row <= kWavetilt.gridSize; ++row)
        for (int column = 0; column <= kWavetilt.gridSize; ++column) {
            const POINT p = vertex(kWavetilt, column, row);
            EXPECT_LE(std::abs(p.y - 300), 53) << column << "," << row;
        }
}

}  // namespace
