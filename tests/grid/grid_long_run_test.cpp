// The long run of the grid programs' angle: tens of millions of ticks of
// float accumulation, up to the value where adding the step changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "grid.h"
#include "programs_table.h"

namespace {

using testing_support::kGridspin;
using testing_support::kMeshtilt;
using testing_support::kWavetilt;

// The angle is the n-fold float sum of its step, never reduced. The step
// that lands changes with the angle's size; within each range below it is
// constant but for the one tick that crosses a power of two.
struct StepRange {
    float from;
    double step;
};

struct LongRun {
    const char* program;
    float angleStep;
    std::vector<StepRange> ranges;  // each up to the next one's start, the last up to the stop
    float stop;
    long ticksToStop;
};

void PrintTo(const LongRun& run, std::ostream* out) {
    *out << run.program;
}

class AngleAccumulation : public ::testing::TestWithParam<LongRun> {};

TEST_P(AngleAccumulation, StepsLandAsListedAndStopForGood) {
    const LongRun& run = GetParam();
    float angle = 0.0f;
    long ticks = 0;
    std::vector<int> oddTicks(run.ranges.size(), 0);
    for (;;) {
        const float next = advanceAngle(angle, run.angleStep);
        if (next == angle) break;
        for (std::size_t r = 0; r < run.ranges.size(); ++r) {
            const float end = r + 1 < run.ranges.size() ? run.ranges[r + 1].from : run.stop;
            if (angle >= run.ranges[r].from && next <= end &&
                (double)next - (double)angle != run.ranges[r].step) {
                // Only a tick that crosses a power of two may differ.
                const float power = std::exp2(std::floor(std::log2(next)));
                EXPECT_LT(angle, power) << run.program << " tick " << ticks + 1;
                ++oddTicks[r];
            }
        }
        angle = next;
        ++ticks;
    }
    EXPECT_EQ(angle, run.stop);
    EXPECT_EQ(ticks, run.ticksToStop);
    for (std::size_t r = 0; r < run.ranges.size(); ++r) EXPECT_LE(oddTicks[r], 1) << r;
}

INSTANTIATE_TEST_SUITE_P(
    GridPrograms, AngleAccumulation,
    ::testing::Values(
        LongRun{kGridspin.name,
                kGridspin.angleStep,
                {{256, 0.010009765625},
                 {4096, 0.009765625},
                 {32768, 0.01171875},
                 {65536, 0.0078125},
                 {131072, 0.015625}},
                262144.0f,
                22918663},
        LongRun{kMeshtilt.name, kMeshtilt.angleStep, {{262144, 0.0625}}, 1048576.0f, 18073720},
        LongRun{kWavetilt.name, kWavetilt.angleStep, {{262144, 0.03125}}, 524288.0f, 22918663}),
    [](const auto& info) { return std::string(info.param.program); });

}  // namespace
