// PLATFORM_START headless: each program runs ahead to the tick before its
// first frame goes out, so a script's first capture is the frame a run
// that got there tick by tick captures, paused or not, and the ticks after
// it go on from there; nothing drawn on the way is captured; a program
// with no timer stops running ahead at once; and a value that is no tick
// is refused in one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"
#include "programs_table.h"
#include "test_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fileContents;
using testing_support::kPrograms;
using testing_support::linesStartingWith;
using testing_support::ProgramRun;
using testing_support::runProgram;

class StartTick : public ::testing::Test {
  protected:
    void SetUp() override { dir = testing_support::currentTestDir(); }

    ProgramRun run(const std::string& program, std::map<std::string, std::string> settings) {
        settings["PLATFORM_BACKEND"] = "headless";
        return runProgram(program, settings, dir);
    }

    // The PNG that `script` followed by a capture writes, read back whole.
    std::string captured(const std::string& program, const std::string& script,
                         std::map<std::string, std::string> settings = {}) {
        const fs::path file = dir / (program + "-" + std::to_string(++files) + ".png");
        settings["PLATFORM_SCRIPT"] = script + "capture " + file.string();
        const ProgramRun result = run(program, settings);
        EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
        const std::string bytes = fileContents(file);
        EXPECT_FALSE(bytes.empty()) << file;
        return bytes;
    }

    fs::path dir;
    int files = 0;
};

TEST_F(StartTick, TheFirstCaptureIsTheTicksFramePausedOrNot) {
    for (const auto& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const std::string at40 = captured(program.name, "ticks 40; ");
        const std::string at43 = captured(program.name, "ticks 43; ");
        EXPECT_NE(at40, at43);
        for (const char* start : {"40", "40,paused"}) {
            SCOPED_TRACE(start);
            EXPECT_EQ(captured(program.name, "", {{"PLATFORM_START", start}}), at40);
            // The clover turns on every paint: the three ticks after bring
            // three paints, and no more.
            EXPECT_EQ(captured(program.name, "ticks 3; ", {{"PLATFORM_START", start}}), at43);
        }
    }
}

TEST_F(StartTick, TheClockSaysWhereItStartedAndPausedStaysThere) {
    const ProgramRun running =
        run("gridspin", {{"PLATFORM_START", "7"}, {"PLATFORM_SCRIPT", "ticks 1"}});
    EXPECT_EQ(running.exitCode, 0);
    EXPECT_EQ(running.errorOutput, "gridspin: clock started: tick 7, speed 1x\n");
    const ProgramRun paused =
        run("gridspin", {{"PLATFORM_START", "7,paused"}, {"PLATFORM_SCRIPT", "ticks 1; resume"}});
    EXPECT_EQ(paused.exitCode, 0);
    EXPECT_EQ(linesStartingWith(paused.trace, "# clock "),
              (std::vector<std::string>{"# clock started: tick 7, speed 1x, paused",
                                        "# clock stepped: tick 8, speed 1x, paused",
                                        "# clock resumed: tick 8, speed 1x"}));
}

// The capture folder gets what the window system is shown: nothing of the
// run ahead, then the tick's frame first.
TEST_F(StartTick, NothingDrawnOnTheWayGoesOut) {
    const std::string at12 = captured("cloverspin", "ticks 12; ");
    const std::string at13 = captured("cloverspin", "ticks 13; ");
    const fs::path frames = dir / "frames";
    const ProgramRun result = run("cloverspin", {{"PLATFORM_START", "12"},
                                                 {"PLATFORM_SCRIPT", "ticks 1"},
                                                 {"PLATFORM_CAPTURE", frames.string()}});
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(fileContents(frames / "frame-000001.png"), at12);
    EXPECT_EQ(fileContents(frames / "frame-000002.png"), at13);
    EXPECT_FALSE(fs::exists(frames / "frame-000003.png"));
}

// With no timer no tick ever comes: the first frame goes out as it is.
TEST_F(StartTick, AProgramWithoutATimerStartsAtOnce) {
    const std::string at0 = captured("meshtilt", "ticks 0; ");
    EXPECT_EQ(captured("meshtilt", "", {{"PLATFORM_START", "40"}, {"PLATFORM_FAIL", "SetTimer"}}),
              at0);
}

TEST_F(StartTick, AValueThatIsNoTickIsRefusedInOneLine) {
    const std::string why = "' is not N or N,paused with N a whole number from 0 to 100000\n";
    for (const char* value : {"forty", "-1", "100001", "40,", "40,Paused", ",paused", "40 ",
                              "40,paused,paused", "4e1", "paused"}) {
        SCOPED_TRACE(value);
        const ProgramRun result =
            run("gridspin", {{"PLATFORM_START", value}, {"PLATFORM_SCRIPT", "ticks 1"}});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.errorOutput, "gridspin: PLATFORM_START: '" + std::string(value) + why);
    }
    for (const char* value : {"0", "100000,paused"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(
            run("meshtilt",
                {{"PLATFORM_START", value}, {"PLATFORM_SCRIPT", "ticks 0"}, {"PLATFORM_TRACE", ""}})
                .exitCode,
            0);
    }
}

}  // namespace
