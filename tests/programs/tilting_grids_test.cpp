// meshtilt and wavetilt end to end: the real binaries on the headless
// backend, their frames read back from the trace.
#include <gtest/gtest.h>

#include "grid_frames.h"
#include "program_grids.h"
#include "program_run.h"
#include "programs_table.h"

namespace {

using testing_support::cornersOf;
using testing_support::DrawCall;
using testing_support::frameAfterMinimisedRun;
using testing_support::framesOf;
using testing_support::gridFrame;
using testing_support::ProgramRun;
using testing_support::runProgram;
using testing_support::scratchDir;

using testing_support::kMeshtilt;
using testing_support::kWavetilt;

// What gridFrame() needs to work out a program's expected picture, built once from that program's
// table entry and shared by the tests below.
const GridConstants kMeshGrid = testing_support::gridConstantsOf(kMeshtilt);
const GridConstants kWaveGrid = testing_support::gridConstantsOf(kWavetilt);

// A bad exit code is only an EXPECT here, since gtest's fatal assertions need a function returning
// void. The frames are returned even then, so callers must assert their number before indexing.
std::vector<std::vector<DrawCall>> framesOfRun(const std::string& program,
                                               std::map<std::string, std::string> settings) {
    const ProgramRun result = runProgram(program, std::move(settings), scratchDir(program));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    return framesOf(result.trace);
}

TEST(Meshtilt, CornersOfTheDiamondAsItTilts) {
    // The first paint comes before any tick, so 63 ticks give 64 frames and frames[n] is the
    // picture after n ticks.
    const auto frames = framesOfRun(
        kMeshtilt.name, {{"PLATFORM_CLIENT", "800x600"}, {"PLATFORM_SCRIPT", "ticks 63"}});
    ASSERT_EQ(frames.size(), 64u);
    struct Case {
        int tick;
        int topY, bottomY;
    };
    // Top and bottom close in on y 300, pass each other between ticks 31 and 32 (294 above 305,
    // then 308 below 291), and by tick 63 have changed places.
    for (const Case& c :
         {Case{0, 17, 582}, Case{31, 294, 305}, Case{32, 308, 291}, Case{63, 582, 17}}) {
        SCOPED_TRACE(c.tick);
        const auto& frame = frames[c.tick];
        ASSERT_EQ(frame.size(), 960u);
        const auto corners = cornersOf(frame, kMeshtilt.gridSize);
        EXPECT_EQ(corners.left, (DrawCall{false, 117, 300}));
        EXPECT_EQ(corners.right, (DrawCall{true, 682, 300}));
        EXPECT_EQ(corners.top, (DrawCall{true, 400, c.topY}));
        EXPECT_EQ(corners.bottom, (DrawCall{true, 400, c.bottomY}));
    }
    // The angle is replayed from zero one step at a time, so that float rounding builds up over
    // the ticks; a single multiplication could round differently.
    for (int tick = 0; tick <= 63; ++tick) {
        float turn = 0.0f;
        for (int i = 0; i < tick; ++i) turn = advanceAngle(turn, kMeshtilt.angleStep);
        EXPECT_EQ(frames[tick], gridFrame(kMeshGrid, turn, 400, 300)) << tick;
    }
}

TEST(Meshtilt, OddClientAreaAndResizeRecentreTheDiamond) {
    const auto odd =
        framesOfRun(kMeshtilt.name, {{"PLATFORM_CLIENT", "785x561"}, {"PLATFORM_SCRIPT", ""}});
    ASSERT_EQ(odd.size(), 1u);
    // The centre is the halved client size rounded down, 392,280. A corner lies 282.84 from it, so
    // the left one is at 109.16, drawn at 109, and the bottom one at 562.84, drawn at 562.
    const auto corners = cornersOf(odd[0], kMeshtilt.gridSize);
    EXPECT_EQ(corners.left, (DrawCall{false, 109, 280}));
    EXPECT_EQ(corners.right, (DrawCall{true, 674, 280}));
    EXPECT_EQ(corners.bottom, (DrawCall{true, 392, 562}));
    // -2.84 truncates toward zero: drawn at y -2, above the client area.
    EXPECT_EQ(corners.top, (DrawCall{true, 392, -2}));

    const auto resized =
        framesOfRun(kMeshtilt.name, {{"PLATFORM_SCRIPT", "ticks 2; resize 300 200"}});
    // First paint, two ticks and the repaint after the resize. That repaint moves the centre to
    // 150,100 but leaves the angle at two steps.
    ASSERT_EQ(resized.size(), 4u);
    float turn = advanceAngle(advanceAngle(0.0f, kMeshtilt.angleStep), kMeshtilt.angleStep);
    EXPECT_EQ(resized[3], gridFrame(kMeshGrid, turn, 150, 100));
}

TEST(Wavetilt, WorkedExampleAndTheVertexNearTheCentre) {
    const auto frames = framesOfRun(
        kWavetilt.name, {{"PLATFORM_CLIENT", "800x600"}, {"PLATFORM_SCRIPT", "ticks 79"}});
    ASSERT_EQ(frames.size(), 80u);
    // Row 0, column 25: the end of the row's 25th piece.
    const std::size_t rowZeroColumn25 = 24 * 4 + 1;
    EXPECT_EQ(frames[0][rowZeroColumn25], (DrawCall{true, 255, 161}));
    EXPECT_EQ(frames[10][rowZeroColumn25], (DrawCall{true, 255, 155}));
    // Row 25, column 25: the start of the piece of row 25 from column 25.
    const std::size_t centreVertex = (25 * 51 + 25) * 4;
    for (const auto& [tick, y] : {std::pair{0, 300}, std::pair{10, 309}, std::pair{79, 348}})
        EXPECT_EQ(frames[tick][centreVertex], (DrawCall{false, 394, y})) << tick;

    float turn = 0.0f;
    for (int tick = 0; tick <= 79; ++tick) {
        ASSERT_EQ(frames[tick].size(), 10608u);
        // The corners on the tilt axis: one row above the centre row while
        // the tilt's sine is positive.
        const int axisY = singleSin(turn) > 0.0f ? 299 : 300;
        EXPECT_EQ(frames[tick].front(), (DrawCall{false, 117, axisY})) << tick;
        EXPECT_EQ(frames[tick].back(), (DrawCall{true, 682, axisY})) << tick;
        EXPECT_EQ(frames[tick], gridFrame(kWaveGrid, turn, 400, 300)) << tick;
        // Advanced only after the checks, so frame 0 is compared at angle zero, where the sine is
        // not positive and axisY is 300.
        turn = advanceAngle(turn, kWavetilt.angleStep);
    }
}

TEST(TiltingGridsLongRun, AngleStopsAndTheRestoredFrameMatches) {
    // Floats from 1048576 up are 0.125 apart, so adding a step smaller than half of that rounds
    // back to the same value. The angle then stays put, and 1000 further ticks must give the same
    // frame.
    const auto meshtilt = frameAfterMinimisedRun(kMeshtilt.name, 18073720, "meshtilt-long");
    EXPECT_EQ(meshtilt, gridFrame(kMeshGrid, 1048576.0f, kMeshtilt.clientWidth / 2,
                                  kMeshtilt.clientHeight / 2));
    EXPECT_EQ(frameAfterMinimisedRun(kMeshtilt.name, 18073720 + 1000, "meshtilt-long"), meshtilt);

    // The same stop comes at 524288 for a smaller step: floats there are 0.0625 apart, so a step
    // below 0.03125 is lost.
    const auto wavetilt = frameAfterMinimisedRun(kWavetilt.name, 22918663, "wavetilt-long");
    EXPECT_EQ(wavetilt, gridFrame(kWaveGrid, 524288.0f, kWavetilt.clientWidth / 2,
                                  kWavetilt.clientHeight / 2));
    EXPECT_EQ(frameAfterMinimisedRun(kWavetilt.name, 22918663 + 1000, "wavetilt-long"), wavetilt);
}

}  // namespace
