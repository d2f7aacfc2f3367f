// The animation cycle in-process, on the headless layer: when the scene's
// six points run, in what order with the platform calls, and what goes on
// to DefWindowProcA.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/trace.h"
#include "headless/headless_backend.h"
#include "process/context.h"
#include "shell.h"
#include "user32/desktop.h"

namespace {

// At namespace scope because the scene's lambdas capture nothing and can write only to something
// global. SetUp empties it, and a test clears it again to count from a chosen moment.
std::vector<std::string> events;

void note(const std::string& what) {
    events.push_back(what);
}

// The steps stand in the order of SceneActions' members. Two of them record state as well as their
// turn: pre-paint writes the centre, the casts dropping any fraction, and draw tells whether hdc
// was set, so a draw outside the BeginPaint bracket would leave a different text.
const SceneActions kScene = {
    [] { note("constants"); },
    [] { note("create"); },
    [] { note("tick"); },
    [] { note("pre-paint " + std::to_string((int)centerX) + "," + std::to_string((int)centerY)); },
    [] { note(hdc ? "draw" : "draw without dc"); },
    [] { note("release"); },
};

class AnimationCycle : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first because it empties the desktop, classes included, so that every
        // test can register the same class name and install its own backend.
        platform::reset();
        platform::desktop().backend = platform::createHeadlessBackend(true);
        events.clear();
        // CTest runs the tests side by side: each gets a file of its own.
        tracePath = std::filesystem::temp_directory_path() /
                    ("animation-cycle-" + std::to_string(getpid()) + ".txt");
        std::string error;
        ASSERT_TRUE(platform::trace::openFile(tracePath, error)) << error;
        // Bound before any window exists, since CreateWindowExA already calls the procedure. The
        // 100 is the timer period that the first test looks for in the trace.
        bindAnimationCycle(kScene, 100);
        WNDCLASSA description{};
        description.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
        description.lpfnWndProc = animationCycle;
        // With a class brush the default procedure erases the background and answers WM_ERASEBKGND
        // with nonzero, the 1 expected in the last test.
        description.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        description.lpszClassName = "AnimationCycleTest";
        ASSERT_NE(RegisterClassA(&description), 0);
    }

    void TearDown() override {
        // The handle stays set after a test has destroyed its window, so the desktop is asked
        // whether the window still exists. This has to happen before the reset discards it.
        if (window && platform::findWindow(window)) DestroyWindow(window);
        platform::reset();
        std::filesystem::remove(tracePath);
    }

    // Takes outer sizes. The frame uses 16 pixels of the width and 39 of the height, so 800 x 600
    // leaves a client area of 784 x 561. The first paint is left pending for UpdateWindow.
    void create(int outerWidth, int outerHeight) {
        window = CreateWindowExA(0, "AnimationCycleTest", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, outerWidth, outerHeight, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
    }

    // Closes the trace before reading it, so a test calls this after the last action whose lines
    // it wants to see.
    std::vector<std::string> traceLines() {
        platform::trace::close();
        std::vector<std::string> lines;
        std::ifstream in(tracePath);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path tracePath;
    HWND window = nullptr;
};

TEST_F(AnimationCycle, ConstantsOnTheFirstCallThenCreateAfterTheTimer) {
    create(800, 600);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "constants");
    EXPECT_EQ(events[1], "create");
    const auto lines = traceLines();
    // The first call is WM_GETMINMAXINFO, not WM_CREATE, and the constants
    // are computed on it and never again.
    const auto firstCall = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("WndProc(", 0) == 0;
    });
    ASSERT_NE(firstCall, lines.end());
    EXPECT_NE(firstCall->find("WM_GETMINMAXINFO"), std::string::npos);
    EXPECT_EQ(std::count(events.begin(), events.end(), "constants"), 1);
    // The handle before the first comma is left out of the match. The rest pins identifier 1000,
    // the period given in SetUp, no callback and a successful result.
    const bool timerSet = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("SetTimer(", 0) == 0 &&
               line.find(", 1000, 100, NULL) -> 1") != std::string::npos;
    });
    EXPECT_TRUE(timerSet);
}

TEST_F(AnimationCycle, TimerOfAnyIdentifierTicksAndInvalidates) {
    create(800, 600);
    // Carries out the first paint now, so that a paint found pending in the loop can come only
    // from the tick.
    UpdateWindow(window);
    events.clear();
    // Identifiers 7 and 0 were never set as timers; the procedure is called directly, so no real
    // timer has to expire.
    for (WPARAM id : {WPARAM{1000}, WPARAM{7}, WPARAM{0}}) {
        EXPECT_EQ(animationCycle(window, WM_TIMER, id, 0), 0);
        EXPECT_TRUE(platform::paintPending(*platform::findWindow(window)));
        // Clears the pending paint, so the next identifier has to invalidate the window by itself.
        UpdateWindow(window);
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), "tick"), 3);
}

TEST_F(AnimationCycle, PaintTakesTheCentreThenRunsTheStepsInsideTheBracket) {
    struct Case {
        int outerWidth, outerHeight;
        const char* prePaint;
    };
    // 601 - 16 = 585 wide: the centre is the lower whole pixel.
    for (const Case& c : {Case{601, 600, "pre-paint 292,280"}, Case{16, 39, "pre-paint 0,0"}}) {
        SCOPED_TRACE(c.prePaint);
        create(c.outerWidth, c.outerHeight);
        events.clear();
        UpdateWindow(window);
        EXPECT_EQ(events, (std::vector<std::string>{c.prePaint, "draw"}));
        DestroyWindow(window);
    }
    const auto lines = traceLines();
    std::vector<std::string> paint;
    bool inPaint = false;
    // Collects the names of the calls made during the first paint, up to its EndPaint. The
    // procedure's own lines and the default's are skipped, and each other line is cut at its first
    // bracket or space. GetClientRect leading the list shows that the centre is taken before the
    // bracket opens.
    for (const std::string& line : lines) {
        if (line.find("WM_PAINT") != std::string::npos) inPaint = true;
        if (inPaint && line.rfind("WndProc", 0) != 0 && line.rfind("DefWindowProcA", 0) != 0)
            paint.push_back(line.substr(0, line.find_first_of("( ")));
        if (inPaint && line.rfind("EndPaint", 0) == 0) break;
    }
    EXPECT_EQ(paint,
              (std::vector<std::string>{"GetClientRect", "BeginPaint", "BeginPaint", "EndPaint"}));
}

TEST_F(AnimationCycle, DestroyStopsTheTimerReleasesAndQuits) {
    create(800, 600);
    events.clear();
    // WM_DESTROY is sent, not posted, so its effects can be checked at once without a message
    // loop.
    DestroyWindow(window);
    EXPECT_EQ(events, (std::vector<std::string>{"release"}));
    EXPECT_TRUE(platform::desktop().quitPosted);
    EXPECT_EQ(platform::desktop().quitCode, 0);
    EXPECT_TRUE(platform::desktop().timers.empty());
    const auto lines = traceLines();
    const auto destroy = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("WM_DESTROY") != std::string::npos;
    });
    ASSERT_NE(destroy, lines.end());
    // The two lines right after WM_DESTROY fix the order: the timer is stopped, then the quit is
    // posted. The release step writes only to events, so it does not come between them here.
    EXPECT_EQ(destroy[1].rfind("KillTimer(", 0), 0u);
    EXPECT_EQ(destroy[1].substr(destroy[1].find(',')), ", 1000) -> 1");
    EXPECT_EQ(destroy[2], "PostQuitMessage(0)");
}

// Everything else reaches DefWindowProcA with its four arguments as they
// came, and its result is the procedure's.
TEST_F(AnimationCycle, OtherMessagesGoUnchangedToDefWindowProc) {
    create(800, 600);
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    };
    // Built after create(), because the erase case needs the live window's device context. WM_SIZE
    // repeats the client size the window already has, and 0x0400 is WM_USER, where the
    // application's own messages begin.
    const Case cases[] = {
        {WM_KEYDOWN, 'A', 0x001E0001, 0},
        {WM_KEYUP, VK_SPACE, (LPARAM)0xC0390001u, 0},
        {WM_CHAR, 'a', 0x001E0001, 0},
        {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 20), 0},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 2), 0},
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(784, 561), 0},
        {WM_ERASEBKGND, (WPARAM)platform::findWindow(window)->dc, 0, 1},
        {0x0400, 0x1234, 0x5678, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(animationCycle(window, c.message, c.wParam, c.lParam), c.expected);
    }
    // Kept out of the table and sent last, because the default destroys the window that the cases
    // above need.
    EXPECT_EQ(animationCycle(window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(platform::findWindow(window), nullptr);  // the default closes it

    const auto lines = traceLines();
    for (const Case& c : cases) {
        char expected[128];
        // The format prints no leading zeros: WM_KEYDOWN with 'A' gives ", 0x41, 0x1E0001) -> 0".
        std::snprintf(expected, sizeof expected, ", 0x%lX, 0x%lX) -> %ld",
                      static_cast<unsigned long>(c.wParam), static_cast<unsigned long>(c.lParam),
                      static_cast<long>(c.expected));
        const std::string name = platform::trace::messageName(c.message);
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind("DefWindowProcA(", 0) == 0 &&
                   line.find(", " + name + ",") != std::string::npos &&
                   line.find(expected) != std::string::npos;
        });
        EXPECT_TRUE(found) << name << expected;
    }
    // The one release comes from the WM_DESTROY that the default's close brings about; none of the
    // cases in the table causes another.
    EXPECT_EQ(std::count(events.begin(), events.end(), "release"), 1);
}

}  // namespace
