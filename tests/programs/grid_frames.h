// The frames the grid programs should draw, worked out in the test's own
// process from the grid arithmetic, in the sweep's order.
#pragma once

#include <vector>

#include "grid.h"
#include "program_run.h"

namespace testing_support {

inline std::vector<DrawCall> gridFrame(const GridConstants& constants, float turn, int cx, int cy) {
    useGridConstants(constants);
    turnedGridConstants();
    angle = turn;
    gridPrePaintStep();
    const int n = constants.gridSize;
    std::vector<DrawCall> calls;
    const auto add = [&](bool lineTo, float x, float y) {
        ModelPoint point{x, y, 0.0f};
        constants.pointTransform(point);
        const POINT device = projectPoint(point, constants.scale, (float)cx, (float)cy);
        calls.push_back({lineTo, device.x, device.y});
    };
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j) {
            add(false, gridX(j, gridStep), gridY(i, gridStep));
            add(true, gridX(j + 1, gridStep), gridY(i, gridStep));
            add(false, gridX(i, gridStep), gridY(j, gridStep));
            add(true, gridX(i, gridStep), gridY(j + 1, gridStep));
        }
    return calls;
}

// Where the sweep draws the four grid corners: (-1, 1) first, (1, 1) at the
// end of row 0, (-1, -1) at the end of column 0, (1, -1) last.
struct Corners {
    DrawCall left, top, bottom, right;
};

inline Corners cornersOf(const std::vector<DrawCall>& frame, int gridSize) {
    return {frame.front(), frame[(gridSize - 1) * 4 + 1], frame[(gridSize - 1) * 4 + 3],
            frame.back()};
}

// The frame painted after `ticks` ticks with the window minimised (no
// paints, no trace) and then restored.
inline std::vector<DrawCall> frameAfterMinimisedRun(const std::string& program, long ticks,
                                                    const std::string& name) {
    const auto dir = scratchDir(name);
    const std::string trace = (dir / "after.txt").string();
    const ProgramRun result =
        runProgram(program,
                   {{"PLATFORM_SCRIPT",
                     "minimize; ticks " + std::to_string(ticks) + "; trace " + trace + "; restore"},
                    {"PLATFORM_TRACE", ""}},
                   dir);
    if (result.exitCode != 0) return {};
    const auto frames = framesOf(readLines(trace));
    return frames.size() == 1 ? frames[0] : std::vector<DrawCall>{};
}

}  // namespace testing_support
