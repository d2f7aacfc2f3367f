// The window in front of a class: the layer's keys pause the program's
// clock, step it one tick at a time and change its speed, and the program
// never sees them; a zoomed window shows each pixel as a block while the
// program keeps its own client area; started at a tick (PLATFORM_START),
// the window's first frame is that tick's, held when started paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "programs_table.h"
#include "test_dir.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using namespace window_test;
using testing_support::kGridspin;
using Clock = std::chrono::steady_clock;

class UserClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
        dir = testing_support::currentTestDir();
    }

    static void press(const XServer& server, const std::string& window, const std::string& key) {
        const ToolRun pressed =
            runTool(server, {"xdotool", "windowactivate", "--sync", window, "key", key});
        EXPECT_EQ(pressed.exitCode, 0) << "xdotool could not press " << key;
    }

    // The tick of the latest clock line on standard error that starts
    // with `what`, once there is one.
    static int tickSaid(const ProgramInWindow& program, const std::string& what) {
        const std::regex line("clock " + what + ": tick ([0-9]+)");
        for (int attempt = 0; attempt < 50; ++attempt) {
            const std::string said = program.errorOutput();
            std::smatch found;
            int tick = -1;
            for (auto at = said.cbegin(); std::regex_search(at, said.cend(), found, line);
                 at = found.suffix().first)
                tick = std::stoi(found[1]);
            if (tick >= 0) return tick;
            std::this_thread::sleep_for(100ms);
        }
        return -1;
    }

    // gridspin's frame after `ticks` ticks, headless, at its own client size
    // or the one given.
    Image frameAt(int ticks, const std::string& client = "") {
        const auto runDir = dir / ("headless-" + std::to_string(ticks) + client);
        std::filesystem::create_directories(runDir);
        std::map<std::string, std::string> settings{
            {"PLATFORM_BACKEND", "headless"},
            {"PLATFORM_SCRIPT",
             "ticks " + std::to_string(ticks) + "; capture " + (runDir / "f.png").string()},
            {"PLATFORM_TRACE", ""}};
        if (!client.empty()) settings["PLATFORM_CLIENT"] = client;
        const auto run = testing_support::runProgram(kGridspin.name, settings, runDir);
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
        return readPng(runDir / "f.png");
    }

    std::filesystem::path dir;
};

// The timer messages the program handled between two lines of the trace
// that start with `from` and `to`.
int ticksBetween(const std::vector<std::string>& trace, const std::string& from,
                 const std::string& to) {
    int ticks = -1;
    for (const std::string& line : trace) {
        if (ticks < 0 && line.starts_with(from)) {
            ticks = 0;
        } else if (ticks >= 0 && line.starts_with(to)) {
            return ticks;
        } else if (ticks >= 0 && line.starts_with("WndProc(") &&
                   line.find(", WM_TIMER, ") != std::string::npos) {
            ++ticks;
        }
    }
    return -1;
}

TEST_F(UserClockTest, SpacePausesRightStepsPlusAndMinusChangeTheSpeed) {
    XServer server(XServer::Manager::Evilwm, dir);
    ASSERT_FALSE(server.display().empty());
    ProgramInWindow program(kGridspin.name, {}, server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << program.errorOutput();
    std::this_thread::sleep_for(500ms);

    // Paused, the picture stays at the tick it stopped at.
    press(server, window, "space");
    const int paused = tickSaid(program, "paused");
    ASSERT_GE(paused, 0) << program.errorOutput();
    std::this_thread::sleep_for(1s);
    const Image still = frameAt(paused);
    EXPECT_EQ(difference(screenshot(server, window), still), "same");

    // One step, one tick.
    press(server, window, "Right");
    EXPECT_EQ(tickSaid(program, "stepped"), paused + 1) << program.errorOutput();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(difference(screenshot(server, window), frameAt(paused + 1)), "same");
    press(server, window, "space");
    ASSERT_EQ(tickSaid(program, "resumed"), paused + 1);

    // 4x for two seconds, then 1/2x for two.
    press(server, window, "plus");
    press(server, window, "plus");
    auto started = Clock::now();
    std::this_thread::sleep_for(2s);
    press(server, window, "0");
    const double fast = std::chrono::duration<double>(Clock::now() - started).count();
    press(server, window, "minus");
    started = Clock::now();
    std::this_thread::sleep_for(2s);
    press(server, window, "0");
    const double slow = std::chrono::duration<double>(Clock::now() - started).count();

    press(server, window, "ctrl+alt+Escape");  // evilwm's close
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "the program did not end";
    EXPECT_EQ(*exitCode, 0) << program.errorOutput();

    const std::vector<std::string> trace = program.trace();
    // The keys were the layer's: none of theirs reached the program (Space,
    // Right, 0; + and - have no virtual key of their own). The Shift that
    // made the +, and the window manager's Ctrl+Alt, are the user's and go
    // to the program as ever.
    const std::regex layerKeyMessage("WM_(SYS)?KEY(DOWN|UP), 0x(20|27|30),");
    for (const std::string& line : trace)
        EXPECT_FALSE(std::regex_search(line, layerKeyMessage)) << line;
    EXPECT_EQ(ticksBetween(trace, "# clock paused:", "# clock stepped:"), 0);
    EXPECT_EQ(ticksBetween(trace, "# clock stepped:", "# clock resumed:"), 1);
    // 40 ticks a second at 4x and 5 at 1/2x, within the timer's grain and
    // the keys' own delay. A build with the sanitizers paints too slowly
    // for 40 frames a second on a busy machine: there the rates say nothing
    // of the clock.
    if (PROGRAMS_SANITIZED) return;
    const int fastTicks = ticksBetween(trace, "# clock at 4x:", "# clock at 1x:");
    EXPECT_NEAR(fastTicks / fast, 40.0, 8.0) << fastTicks << " ticks in " << fast << " s";
    const std::string half = "# clock at 1/2x:";
    int slowTicks = -1;
    for (auto line = trace.begin(); line != trace.end(); ++line)
        if (line->starts_with(half))
            slowTicks =
                ticksBetween(std::vector<std::string>(line, trace.end()), half, "# clock at 1x:");
    EXPECT_NEAR(slowTicks / slow, 5.0, 1.5) << slowTicks << " ticks in " << slow << " s";
}

// The frames a capture folder holds, in order.
// The frames written so far: one still being written has a hidden name and
// is not one of them yet.
std::vector<std::filesystem::path> framesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> frames;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (!entry.path().filename().string().starts_with('.')) frames.push_back(entry.path());
    std::sort(frames.begin(), frames.end());
    return frames;
}

TEST_F(UserClockTest, AZoomedWindowShowsEachPixelAsABlockOfThatSize) {
    XServer server(XServer::Manager::Evilwm, dir);
    ASSERT_FALSE(server.display().empty());
    const auto frames = dir / "frames";
    ProgramInWindow program(kGridspin.name,
                            {{"PLATFORM_ZOOM", "2"},
                             {"PLATFORM_CLIENT", "300x200"},
                             {"PLATFORM_FAIL", "SetTimer"},
                             {"PLATFORM_CAPTURE", frames.string()}},
                            server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << program.errorOutput();
    const Image first = zoomed(frameAt(0, "300x200"), 2);
    ASSERT_EQ(first.width, 600);
    Image shot;
    eventually([&] {
        shot = screenshot(server, window);
        return shot == first;
    });
    EXPECT_EQ(difference(shot, first), "same");

    // Sized by the user, the window gives the program half its new size.
    const ToolRun sized =
        runTool(server, {"xdotool", "windowsize", "--sync", window, "400", "300"});
    EXPECT_EQ(sized.exitCode, 0);
    eventually([&] {
        const auto all = framesIn(frames);
        return !all.empty() && readPng(all.back()).width == 200;
    });
    const std::vector<std::filesystem::path> captured = framesIn(frames);
    ASSERT_FALSE(captured.empty());
    // Captures keep the program's own pixels, 1:1.
    const Image small = readPng(captured.back());
    EXPECT_EQ(small.width, 200);
    EXPECT_EQ(small.height, 150);
    EXPECT_EQ(readPng(captured.front()).width, 300);
    eventually([&] {
        shot = screenshot(server, window);
        return shot == zoomed(small, 2);
    });
    EXPECT_EQ(difference(shot, zoomed(small, 2)), "same");

    // Ctrl and - zoom out: the same client area, at 1:1.
    press(server, window, "ctrl+minus");
    eventually([&] {
        shot = screenshot(server, window);
        return shot == small;
    });
    EXPECT_EQ(difference(shot, small), "same");

    press(server, window, "ctrl+alt+Escape");
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << program.errorOutput();
}

TEST_F(UserClockTest, StartedPausedAtATickTheWindowShowsThatTicksFrameAndHoldsIt) {
    XServer server(XServer::Manager::Evilwm, dir);
    ASSERT_FALSE(server.display().empty());
    const auto frames = dir / "frames";
    ProgramInWindow program(
        kGridspin.name, {{"PLATFORM_START", "40,paused"}, {"PLATFORM_CAPTURE", frames.string()}},
        server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << program.errorOutput();
    EXPECT_EQ(tickSaid(program, "started"), 40) << program.errorOutput();
    const Image at40 = frameAt(40);
    Image shot;
    eventually([&] {
        shot = screenshot(server, window);
        return shot == at40;
    });
    EXPECT_EQ(difference(shot, at40), "same");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(difference(screenshot(server, window), at40), "same");
    // The frames before it went nowhere: the first that went out is the
    // tick's, and nothing has gone since.
    std::vector<std::filesystem::path> captured = framesIn(frames);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(difference(readPng(captured.front()), at40), "same");

    // Paused as ever: one step is one tick on.
    press(server, window, "Right");
    EXPECT_EQ(tickSaid(program, "stepped"), 41) << program.errorOutput();
    const Image at41 = frameAt(41);
    eventually([&] {
        shot = screenshot(server, window);
        return shot == at41;
    });
    EXPECT_EQ(difference(shot, at41), "same");

    press(server, window, "ctrl+alt+Escape");
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << program.errorOutput();
}

TEST_F(UserClockTest, StartedAtATickTheWindowShowsThatTicksFrameThenRunsOn) {
    XServer server(XServer::Manager::Evilwm, dir);
    ASSERT_FALSE(server.display().empty());
    const auto frames = dir / "frames";
    ProgramInWindow program(kGridspin.name,
                            {{"PLATFORM_START", "40"}, {"PLATFORM_CAPTURE", frames.string()}},
                            server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << program.errorOutput();
    // Ten ticks a second from there.
    EXPECT_TRUE(eventually([&] { return framesIn(frames).size() >= 5; }));
    const std::vector<std::filesystem::path> captured = framesIn(frames);
    ASSERT_FALSE(captured.empty());
    EXPECT_EQ(difference(readPng(captured.front()), frameAt(40)), "same");
    EXPECT_NE(difference(readPng(captured.back()), readPng(captured.front())), "same");

    press(server, window, "ctrl+alt+Escape");
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << program.errorOutput();
}

}  // namespace
