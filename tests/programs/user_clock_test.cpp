// The program's clock as a script drives it headless: paused, it lets a
// ticks step through one timer message at a time; at another speed its
// timers fire that much sooner or later on the virtual clock, which a
// recording's delays show; a zoom changes nothing headless. Paused, the
// picture holds: an uncovering or a restore shows the last frame again and
// the clover, which turns on every paint, is not asked to paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gif_image.h"
#include "program_run.h"
#include "test_dir.h"

namespace {

using testing_support::linesStartingWith;
using testing_support::readLines;

struct Case {
    const char* what;
    const char* script;
    std::vector<int> delays;            // the recording's, in hundredths of a second
    std::vector<std::string> comments;  // the trace's clock lines, in order
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class ScriptedClock : public ::testing::TestWithParam<Case> {};

INSTANTIATE_TEST_SUITE_P(Headless, ScriptedClock,
                         ::testing::Values(Case{"twice as fast half way",
                                                "ticks 3; speed 2; ticks 3",
                                                {10, 10, 10, 5, 5, 5, 5},
                                                {"# clock at 2x: tick 3, speed 2x"}},
                                           Case{"an eighth as fast",
                                                "speed 1/8; ticks 2",
                                                {80, 80, 80},
                                                {"# clock at 1/8x: tick 0, speed 1/8x"}},
                                           Case{"paused, ticks still go through one at a time",
                                                "ticks 2; pause; ticks 2; resume; ticks 1; zoom 3",
                                                {},
                                                {"# clock paused: tick 2, speed 1x, paused",
                                                 "# clock stepped: tick 3, speed 1x, paused",
                                                 "# clock stepped: tick 4, speed 1x, paused",
                                                 "# clock resumed: tick 4, speed 1x"}}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_P(ScriptedClock, TimersFollowTheClock) {
    const Case& c = GetParam();
    const auto dir = testing_support::currentTestDir();
    const auto gif = dir / "run.gif";
    const auto run = testing_support::runProgram("gridspin",
                                                 {{"PLATFORM_BACKEND", "headless"},
                                                  {"PLATFORM_SCRIPT", c.script},
                                                  {"PLATFORM_RECORD", gif.string()}},
                                                 dir);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(linesStartingWith(run.trace, "# clock "), c.comments);
    if (!c.delays.empty()) {
        std::vector<int> delays;
        for (const auto& frame : testing_support::readGif(gif).frames)
            delays.push_back(frame.delay);
        EXPECT_EQ(delays, c.delays);
    }
}

TEST(PausedPicture, APausedCloverUncoveredOrRestoredDoesNotTurn) {
    const auto dir = testing_support::currentTestDir();
    struct Case {
        const char* what;
        const char* pause;  // before the uncovering and restoring
        const char* resume;
        bool held;
    };
    for (const Case& c :
         {Case{"paused", "pause; ", "resume; ", true}, Case{"running", "", "", false}}) {
        SCOPED_TRACE(c.what);
        const auto prints = dir / (std::string(c.what) + ".txt");
        const auto trace = dir / (std::string(c.what) + "-trace.txt");
        const std::string f = "fingerprint " + prints.string() + "; ";
        // The trace file holds the uncovering and restoring alone.
        const std::string script = "ticks 3; " + std::string(c.pause) + "trace " + trace.string() +
                                   "; " + f + "expose; " + f + "expose; " + f +
                                   "minimize; restore; " + f + "trace " +
                                   (dir / "rest.txt").string() + "; " + c.resume + "ticks 1; " + f;
        const auto run = testing_support::runProgram(
            "cloverspin", {{"PLATFORM_BACKEND", "headless"}, {"PLATFORM_SCRIPT", script}}, dir);
        ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
        const std::vector<std::string> lines = readLines(prints);
        ASSERT_EQ(lines.size(), 5u);
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_EQ(lines[i] == lines[0], c.held) << "fingerprint " << i;
        // The tick after them, with its paint, turns it on either way.
        EXPECT_NE(lines[4], lines[3]);
        const std::vector<std::string> traced = readLines(trace);
        const auto paints = std::count_if(traced.begin(), traced.end(), [](const std::string& l) {
            return l.starts_with("WndProc(") && l.find(", WM_PAINT, ") != std::string::npos;
        });
        EXPECT_EQ(paints, c.held ? 0 : 3);
    }
}

}  // namespace
