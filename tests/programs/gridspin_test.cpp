// gridspin end to end: the real binary on the headless backend, held
// against its trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "grid.h"
#include "grid_frames.h"
#include "program_grids.h"
#include "program_run.h"
#include "programs_table.h"

namespace {

using testing_support::DrawCall;
using testing_support::framesOf;
using testing_support::kGridspin;
using testing_support::linesStartingWith;
using testing_support::ProgramRun;
using testing_support::runProgram;
using testing_support::scratchDir;
using testing_support::traceQuoted;

// Where the 51 grid lines fall along either axis, in whole pixels from the centre. An even spacing
// of 8 would give -200, -192, -184 and so on; the table has -185 there, -1 instead of 0 in the
// middle and 199 instead of 200 at the end. The values are written out so that the check does not
// lean on the grid arithmetic it is testing.
const int kOffsets[51] = {-200, -192, -185, -176, -169, -161, -152, -145, -137, -128, -121,
                          -113, -104, -97,  -88,  -81,  -73,  -65,  -57,  -49,  -41,  -33,
                          -25,  -17,  -9,   -1,   7,    15,   23,   31,   39,   47,   55,
                          63,   71,   79,   87,   95,   103,  111,  119,  127,  135,  143,
                          151,  159,  167,  175,  183,  191,  199};

// The unturned grid about (cx, cy), in sweep order, from the offsets alone.
std::vector<DrawCall> unturnedFrame(int cx, int cy) {
    std::vector<DrawCall> calls;
    // Each step adds one piece of row i and one piece of column i, as a move and a line each. That
    // makes 51 * 50 * 4 = 10200 calls, and the order counts because frames are compared call by
    // call.
    for (int i = 0; i <= 50; ++i)
        for (int j = 0; j < 50; ++j) {
            calls.push_back({false, cx + kOffsets[j], cy + kOffsets[i]});
            calls.push_back({true, cx + kOffsets[j + 1], cy + kOffsets[i]});
            calls.push_back({false, cx + kOffsets[i], cy + kOffsets[j]});
            calls.push_back({true, cx + kOffsets[i], cy + kOffsets[j + 1]});
        }
    return calls;
}

const GridConstants kGrid = testing_support::gridConstantsOf(kGridspin);

// The centre of the client area the program's window has.
const int kCentreX = kGridspin.clientWidth / 2;
// Integer division drops the half pixel of an odd size, as in 585 / 2 = 292.
const int kCentreY = kGridspin.clientHeight / 2;

// gridFrame sets the constants and the angle before it computes anything, so an angle from an
// earlier call does not carry over.
std::vector<DrawCall> turnedFrame(float turn, int cx, int cy) {
    return testing_support::gridFrame(kGrid, turn, cx, cy);
}

// The exit code is not checked here but left to the tests.
ProgramRun run(const std::string& name, std::map<std::string, std::string> settings,
               std::vector<std::string> arguments = {}) {
    return runProgram(kGridspin.name, std::move(settings), scratchDir(name), std::move(arguments));
}

// The operations the program called itself, without the window procedure's
// lines, the drawing, which would drown them, and the layer's own lines.
std::vector<std::string> skeletonCalls(const std::vector<std::string>& trace) {
    // Lines are dropped by how they begin, so the result lines of the window procedure and of
    // DefWindowProcA go as well as their calls. The rest keep their order, which the tests below
    // index into.
    std::vector<std::string> calls;
    for (const std::string& line : trace)
        if (line.rfind("WndProc", 0) != 0 && line.rfind("DefWindowProcA", 0) != 0 &&
            line.rfind("MoveToEx", 0) != 0 && line.rfind("LineTo", 0) != 0 &&
            line.rfind("# ", 0) != 0)
            calls.push_back(line);
    return calls;
}

TEST(Gridspin, SkeletonRegistersCreatesShowsPaintsAndUnregisters) {
    const ProgramRun result = run("skeleton", {{"PLATFORM_SCRIPT", "ticks 1"}});
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    const std::vector<std::string> calls = skeletonCalls(result.trace);
    // The fixed positions below reach index 10, so a shorter trace has to stop the test here.
    ASSERT_GE(calls.size(), 12u);
    EXPECT_EQ(calls[0], "LoadIconA(NULL, 32512) -> 0x500001");
    EXPECT_EQ(calls[1], "LoadCursorA(NULL, 32512) -> 0x600001");
    EXPECT_EQ(calls[2], "GetStockObject(0) -> 0x300001");
    EXPECT_EQ(calls[3],
              "RegisterClassA({style=0x23, lpfnWndProc=&WndProc, cbClsExtra=0, cbWndExtra=0, "
              "hInstance=0x700000, hIcon=0x500001, hCursor=0x600001, hbrBackground=0x300001, "
              "lpszMenuName=NULL, lpszClassName=\"Szkielet_WinAPI\"}) -> 49152");
    EXPECT_EQ(calls[4],
              "CreateWindowExA(0x0, \"Szkielet_WinAPI\", " + traceQuoted(kGridspin.ansiCaption) +
                  ", 0xCF0000, -2147483648, -2147483648, " + std::to_string(kGridspin.windowWidth) +
                  ", " + std::to_string(kGridspin.windowHeight) + ", NULL, NULL, 0x700000, NULL)");
    // The timer is set while WM_CREATE is handled, so its line falls between the call of
    // CreateWindowExA and that call's result. A call with others nested in it takes two lines in
    // the trace, one for entry and one for the result.
    EXPECT_EQ(calls[5],
              "SetTimer(0x100001, 1000, " + std::to_string(kGridspin.timerMs) + ", NULL) -> 1");
    EXPECT_EQ(calls[6], "CreateWindowExA -> 0x100001");
    EXPECT_EQ(calls[7], "ShowWindow(0x100001, 1)");
    EXPECT_EQ(calls[8], "ShowWindow -> 0");
    // The first paint happens inside UpdateWindow, before the message loop.
    EXPECT_EQ(calls[9], "UpdateWindow(0x100001)");
    EXPECT_EQ(calls[10], "GetClientRect(0x100001, &RECT) -> 1");
    EXPECT_EQ(calls.back(), "UnregisterClassA(\"Szkielet_WinAPI\", 0x700000) -> 1");
    EXPECT_EQ(result.trace.back(), "# exit 0, 0 GDI objects left");
    const auto firstGetMessage = std::find_if(
        calls.begin(), calls.end(), [](auto& line) { return line.rfind("GetMessageA", 0) == 0; });
    const auto firstEndPaint = std::find_if(
        calls.begin(), calls.end(), [](auto& line) { return line.rfind("EndPaint", 0) == 0; });
    // Both iterators run over the same list, so the smaller one is the earlier call.
    EXPECT_LT(firstEndPaint, firstGetMessage);
}

TEST(Gridspin, CreationMessagesComeInThePlatformsOrder) {
    const ProgramRun result = run("creation", {{"PLATFORM_SCRIPT", ""}});
    // The opening bracket picks the calls and leaves out the result lines, which begin with
    // WndProc and an arrow.
    const auto procedureCalls = linesStartingWith(result.trace, "WndProc(");
    ASSERT_GE(procedureCalls.size(), 4u);
    EXPECT_EQ(procedureCalls[0], "WndProc(0x100001, WM_GETMINMAXINFO, 0x0, &MINMAXINFO)");
    EXPECT_EQ(procedureCalls[1], "WndProc(0x100001, WM_NCCREATE, 0x0, &CREATESTRUCT)");
    EXPECT_EQ(procedureCalls[2], "WndProc(0x100001, WM_NCCALCSIZE, 0x0, &RECT)");
    EXPECT_EQ(procedureCalls[3], "WndProc(0x100001, WM_CREATE, 0x0, &CREATESTRUCT)");
}

// Every message the cycle does not handle goes to DefWindowProcA with the
// same four arguments, and its result comes back unchanged.
TEST(Gridspin, UnhandledMessagesPassThroughDefWindowProc) {
    // The script brings out sizing, uncovering and showing, and the end of the run adds the
    // closing messages.
    const ProgramRun result = run(
        "passthrough", {{"PLATFORM_SCRIPT", "ticks 2; resize 500 400; expose; minimize; restore"}});
    const std::vector<std::string>& trace = result.trace;
    int checked = 0;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const std::string& line = trace[i];
        if (line.rfind("WndProc(", 0) != 0) continue;
        // These four are the messages the program handles itself; for any other, the very next
        // trace line must be the default call.
        const bool handled = line.find(", WM_CREATE,") != std::string::npos ||
                             line.find(", WM_TIMER,") != std::string::npos ||
                             line.find(", WM_PAINT,") != std::string::npos ||
                             line.find(", WM_DESTROY,") != std::string::npos;
        if (handled) continue;
        ASSERT_LT(i + 1, trace.size());
        // Cutting the 7 characters of WndProc leaves the bracketed arguments, so one comparison
        // covers all four.
        const std::string expected = "DefWindowProcA" + line.substr(7);
        EXPECT_EQ(trace[i + 1].substr(0, expected.size()), expected);
        // The result, on the same line or after the nested lines, returned as is.
        std::string defaultResult;
        // A default call that led to no further calls has its result on its own line, after a
        // 4-character arrow. Otherwise the result stands on a later line, and the search below has
        // to find the one that belongs to this call.
        std::size_t j = i + 1;
        if (trace[j].size() > expected.size()) {
            defaultResult = trace[j].substr(expected.size() + 4);
        } else {
            // Counts the default calls that were opened inside this one and still wait for their
            // result. If the default for WM_SYSCOMMAND leads to WM_CLOSE, for example, the inner
            // call raises the depth to 1, its result brings it back to 0, and the next result is
            // the outer one.
            int depth = 0;
            for (++j; j < trace.size(); ++j) {
                if (trace[j].rfind("DefWindowProcA(", 0) == 0 &&
                    trace[j].find(" -> ") == std::string::npos)
                    ++depth;
                if (trace[j].rfind("DefWindowProcA -> ", 0) == 0) {
                    if (depth == 0) break;
                    --depth;
                }
            }
            ASSERT_LT(j, trace.size());
            // The result starts after the 18 characters of the name and the arrow.
            defaultResult = trace[j].substr(18);
        }
        // The procedure's own result line follows the default's.
        std::size_t k = j + 1;
        while (k < trace.size() && trace[k].rfind("WndProc -> ", 0) != 0) ++k;
        ASSERT_LT(k, trace.size());
        // Here the name and the arrow take 11 characters. What is left must match the default's
        // result as text.
        EXPECT_EQ(trace[k].substr(11), defaultResult) << line;
        ++checked;
    }
    // Without a lower bound, a trace with no unhandled messages would pass unnoticed.
    EXPECT_GE(checked, 12);
    for (const char* message : {"WM_ERASEBKGND", "WM_SIZE", "WM_SYSCOMMAND", "WM_CLOSE"})
        EXPECT_FALSE(
            linesStartingWith(trace, std::string("DefWindowProcA(0x100001, ") + message).empty())
            << message;
}

TEST(Gridspin, FirstFrameIsTheUnturnedGridOfTruncatedOffsets) {
    const ProgramRun result = run("first-frame", {{"PLATFORM_SCRIPT", ""}});
    const auto frames = framesOf(result.trace);
    // With an empty script only the paint at startup is left.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), 10200u);
    EXPECT_EQ(frames[0], unturnedFrame(kCentreX, kCentreY));
}

TEST(Gridspin, OneTickTurnsTheCorners) {
    const ProgramRun result = run("one-tick", {{"PLATFORM_SCRIPT", "ticks 1"}});
    const auto frames = framesOf(result.trace);
    // The startup paint and the one after the tick.
    ASSERT_EQ(frames.size(), 2u);
    const std::vector<DrawCall>& frame = frames[1];
    ASSERT_EQ(frame.size(), 10200u);
    const int cx = kCentreX, cy = kCentreY;
    // Unturned, this corner lies at (-200, -200) from the centre. One step moves it 2 pixels left
    // and 2 down, which is counter-clockwise on the screen, where y grows downwards.
    EXPECT_EQ(frame.front(), (DrawCall{false, cx - 202, cy - 198}));     // top left
    // Row 0 ends in step j = 49. Its four calls start at 49 * 4 = 196, so 197 is the end of the
    // top row and 199 the end of the first column.
    EXPECT_EQ(frame[49 * 4 + 1], (DrawCall{true, cx + 197, cy - 202}));  // top right
    EXPECT_EQ(frame[49 * 4 + 3], (DrawCall{true, cx - 198, cy + 201}));  // bottom left
    EXPECT_EQ(frame.back(), (DrawCall{true, cx + 201, cy + 197}));       // bottom right
    // The sweep's last pass: the bottom row's last piece, then the right column's.
    EXPECT_EQ(frame[frame.size() - 4].lineTo, false);
    // The corners pin the direction and size of the turn to plain numbers; this compares all the
    // other points with the computed frame.
    EXPECT_EQ(frame, turnedFrame(kGridspin.angleStep, cx, cy));
}

TEST(Gridspin, PaintWithoutTickRedrawsAndTicksWithoutPaintAdvance) {
    const ProgramRun exposed = run("expose", {{"PLATFORM_SCRIPT", "ticks 3; expose"}});
    const auto frames = framesOf(exposed.trace);
    // One paint at startup, three for the ticks and one for the uncovering. The last two must
    // match, because a paint alone does not advance the angle.
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[4], frames[3]);
    EXPECT_NE(frames[3], frames[2]);

    const ProgramRun painted = run("painted", {{"PLATFORM_SCRIPT", "ticks 157"}});
    const ProgramRun hidden =
        run("minimized", {{"PLATFORM_SCRIPT", "minimize; ticks 157; restore"}});
    const auto hiddenFrames = framesOf(hidden.trace);
    // The startup paint and the restore: the 157 ticks in between draw nothing, yet they turn the
    // grid as far as 157 painted ones.
    ASSERT_EQ(hiddenFrames.size(), 2u);
    EXPECT_EQ(hiddenFrames[1], framesOf(painted.trace).back());
}

TEST(Gridspin, EveryClientSizeCentresTheGrid) {
    struct Case {
        std::map<std::string, std::string> settings;
        int cx, cy;
    };
    // Each centre is half the client size rounded down: 1001 x 3 gives (500, 1).
    const Case cases[] = {
        // An odd width puts the centre on the lower whole pixel.
        {{{"PLATFORM_CLIENT", "585x400"}, {"PLATFORM_SCRIPT", ""}}, 292, 200},
        // An empty client area still runs every step, about (0, 0).
        {{{"PLATFORM_CLIENT", "0x0"}, {"PLATFORM_SCRIPT", ""}}, 0, 0},
        {{{"PLATFORM_SCRIPT", "resize 1001 3"}}, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cx);
        const ProgramRun result = run("sizes", c.settings);
        const auto frames = framesOf(result.trace);
        ASSERT_FALSE(frames.empty());
        ASSERT_EQ(frames.back().size(), 10200u);
        // The first point is exactly 200 from the centre on both axes, so it holds even where it
        // is negative: about (0, 0) it is (-200, -200).
        EXPECT_EQ(frames.back().front(), (DrawCall{false, c.cx - 200, c.cy - 200}));
        // Points left of or above the client area truncate toward zero, so
        // the offsets hold only where the centre is 200 or more.
        if (c.cx >= 200 && c.cy >= 200) {
            EXPECT_EQ(frames.back(), unturnedFrame(c.cx, c.cy));
        }
        // This holds for every centre, since the expected frame goes through the same projection.
        // About (0, 0) a value just beyond -184 truncates to -184, where the table has -185.
        EXPECT_EQ(frames.back(), turnedFrame(0.0f, c.cx, c.cy));
    }
}

TEST(Gridspin, ShowCommandIsPassedOnAndArgumentsAreIgnored) {
    struct Case {
        const char* show;
        const char* expected;
        std::size_t paints;
    };
    // A minimised or hidden window has nothing to paint, so no frame appears at startup.
    for (const Case& c : {Case{"minimized", "ShowWindow(0x100001, 2)", 0},
                          Case{"maximized", "ShowWindow(0x100001, 3)", 1},
                          Case{"hidden", "ShowWindow(0x100001, 0)", 0}}) {
        const ProgramRun result = run("show", {{"PLATFORM_SHOW", c.show}, {"PLATFORM_SCRIPT", ""}});
        // Compares only the beginning of the line, because the result may follow on it.
        EXPECT_EQ(linesStartingWith(result.trace, "ShowWindow(").at(0).rfind(c.expected, 0), 0u);
        EXPECT_EQ(framesOf(result.trace).size(), c.paints) << c.show;
        EXPECT_EQ(result.exitCode, 0);
    }
    const ProgramRun maximized =
        run("maximized", {{"PLATFORM_SHOW", "maximized"}, {"PLATFORM_SCRIPT", ""}});
    // The maximised client area is 1920 x 1049, so the centre is (960, 524).
    EXPECT_EQ(framesOf(maximized.trace).at(0), unturnedFrame(960, 524));

    const ProgramRun plain = run("plain", {{"PLATFORM_SCRIPT", "ticks 2"}});
    const ProgramRun withArguments =
        run("arguments", {{"PLATFORM_SCRIPT", "ticks 2"}}, {"--fast", "x", "-n", "100"});
    // The whole traces are compared, so an argument that changed even one call would show.
    EXPECT_EQ(withArguments.trace, plain.trace);
    EXPECT_EQ(withArguments.exitCode, 0);
}

TEST(Gridspin, StartupFailuresShowTheMessageBoxAndExitWithZero) {
    struct Case {
        const char* failing;
        const char* box;
        const char* terminal;
        bool unregisters;
    };
    // The message box line shows the accented letter as the single ANSI byte the program passed,
    // while the terminal gets the same letter as two bytes of UTF-8.
    for (const Case& c :
         {Case{"RegisterClassA",
               "MessageBoxA(NULL, \"Nie udalo si\\xEA zarejestrowac klasy okna!\", \"Blad\", 0x10) "
               "-> 1",
               "Blad: Nie udalo si\xC4\x99 zarejestrowac klasy okna!\n", false},
          Case{"CreateWindowExA",
               "MessageBoxA(NULL, \"Nie udalo si\\xEA utworzyc okna!\", \"Blad\", 0x10) -> 1",
               "Blad: Nie udalo si\xC4\x99 utworzyc okna!\n", true}}) {
        SCOPED_TRACE(c.failing);
        const ProgramRun result =
            run("failure", {{"PLATFORM_FAIL", c.failing}, {"PLATFORM_SCRIPT", "ticks 5"}});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.errorOutput, c.terminal);
        const std::vector<std::string> calls = skeletonCalls(result.trace);
        const auto box = std::find(calls.begin(), calls.end(), c.box);
        ASSERT_NE(box, calls.end());
        if (c.unregisters) {
            // Once the class is registered, a failed window still has to give it back, so the box
            // is followed by one last call. If registering itself failed there is nothing to undo,
            // and the box comes last.
            ASSERT_EQ(calls.end() - box, 2);
            EXPECT_EQ(box[1], "UnregisterClassA(\"Szkielet_WinAPI\", 0x700000) -> 1");
        } else {
            EXPECT_EQ(box + 1, calls.end());
        }
        // The program leaves before its message loop, so the five scripted ticks are never
        // fetched.
        EXPECT_TRUE(linesStartingWith(result.trace, "GetMessageA").empty());
    }
}

TEST(Gridspin, WithoutATimerTheFirstFrameStays) {
    const ProgramRun result =
        run("no-timer", {{"PLATFORM_FAIL", "SetTimer"}, {"PLATFORM_SCRIPT", "ticks 5; expose"}});
    EXPECT_EQ(result.exitCode, 0);
    const auto frames = framesOf(result.trace);
    // The startup paint and the uncovering. Had the five ticks been delivered, there would be more
    // frames, and the last would be turned.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], unturnedFrame(kCentreX, kCentreY));
    EXPECT_TRUE(linesStartingWith(result.trace, "WndProc(0x100001, WM_TIMER").empty());
}

TEST(GridspinLongRun, StopsTurningAtTwoToTheEighteenth) {
    using testing_support::frameAfterMinimisedRun;
    // The angle is a float. From 262144, which is 2 to the 18th, neighbouring values lie 0.03125
    // apart, so adding a step of less than half that rounds back to the same angle. This is the
    // first tick count to reach it: 5000 more ticks change nothing, and one fewer still gives
    // another frame.
    const auto stopped = frameAfterMinimisedRun(kGridspin.name, 22918663, "long-run");
    EXPECT_EQ(stopped, turnedFrame(262144.0f, kCentreX, kCentreY));
    EXPECT_EQ(frameAfterMinimisedRun(kGridspin.name, 22918663 + 5000, "long-run"), stopped);
    EXPECT_NE(frameAfterMinimisedRun(kGridspin.name, 22918662, "long-run"), stopped);
}

}  // namespace
