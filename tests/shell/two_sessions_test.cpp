// Two complete program sessions in one process, with the layer reset
// between them: the second must run exactly as it runs in a process of its
// own, from handles numbered afresh to the objects it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clover.h"
#include "core/handles.h"
#include "core/trace.h"
#include "gdi32/gdi_objects.h"
#include "grid.h"
#include "headless/headless_backend.h"
#include "process/context.h"
#include "process/process_exit.h"
#include "program_run.h"
#include "session/session.h"

namespace {

using namespace platform;

using testing_support::kCloverspin;
using testing_support::kGridspin;

// The scene keeps a pointer to its constants.
const GridConstants kGridspinGrid = {kGridspin.gridSize, kGridspin.scale, kGridspin.angleStep,
                                     rotatingGridTransform};

HBRUSH whiteBrush() {
    return (HBRUSH)GetStockObject(WHITE_BRUSH);
}

HBRUSH lightBlueBrush() {
    return CreateSolidBrush(testing_support::colorref(kCloverspin.background));
}

// One scripted session on a fresh headless backend, traced to `tracePath`,
// as the layer's start-up runs one.
int runSession(const std::filesystem::path& tracePath, const ProgramWindow& window,
               const SceneActions& scene) {
    desktop().backend = createHeadlessBackend(true);
    std::string error;
    EXPECT_TRUE(trace::openFile(tracePath, error)) << error;
    std::vector<ScriptStep> steps;
    EXPECT_TRUE(parseScript("ticks 3", steps, error)) << error;
    session::start(steps);
    const int result = runWindowSkeleton(makeHandle<HINSTANCE>(HandleKind::Instance, 0),
                                         SW_SHOWNORMAL, window, scene);
    finishTrace(result);
    return result;
}

TEST(TwoSessions, TheSecondRunsAsInAProcessOfItsOwn) {
    const auto dir = testing_support::scratchDir("two-sessions");
    reset();
    const ProgramWindow grid = {kGridspin.name, kGridspin.windowWidth, kGridspin.windowHeight,
                                kGridspin.timerMs, whiteBrush};
    ASSERT_EQ(runSession(dir / "gridspin.txt", grid, flatGridSceneFor(kGridspinGrid)), 0);
    // The first session leaves its closed window and its class's record
    // behind, as a process would until it ends.
    EXPECT_FALSE(desktop().windows.empty());

    reset();
    EXPECT_TRUE(desktop().windows.empty());
    EXPECT_TRUE(desktop().classes.empty());
    EXPECT_TRUE(desktop().timers.empty());
    EXPECT_TRUE(desktop().posted.empty());
    EXPECT_FALSE(desktop().quitPosted);
    EXPECT_EQ(gdi::liveObjectCount(), 0u);
    EXPECT_FALSE(trace::active());

    const ProgramWindow clover = {kCloverspin.ansiCaption, kCloverspin.windowWidth,
                                  kCloverspin.windowHeight, kCloverspin.timerMs, lightBlueBrush};
    ASSERT_EQ(runSession(dir / "cloverspin.txt", clover, cloverScene), 0);
    const auto own =
        testing_support::runProgram(kCloverspin.name,
                                    {{"PLATFORM_BACKEND", "headless"},
                                     {"PLATFORM_SCRIPT", "ticks 3"},
                                     {"PLATFORM_TRACE", (dir / "own-process.txt").string()}},
                                    dir);
    ASSERT_EQ(own.exitCode, 0) << own.errorOutput;
    const auto second = testing_support::readLines(dir / "cloverspin.txt");
    ASSERT_GT(second.size(), 10u);
    EXPECT_EQ(second, own.trace);
    reset();
}

}  // namespace
