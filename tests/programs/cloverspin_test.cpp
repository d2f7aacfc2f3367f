// cloverspin end to end: its calls in the trace, its outline turning once
// per paint, its picture and the lifetime of its drawing objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "clover.h"
#include "png_image.h"
#include "program_run.h"
#include "programs_table.h"

// Device points compare and print by their coordinates.
static bool operator==(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}
static void PrintTo(const POINT& p, std::ostream* out) {
    *out << "(" << p.x << ", " << p.y << ")";
}

namespace {

using testing_support::colorref;
using testing_support::Image;
using testing_support::kCloverspin;
using testing_support::linesStartingWith;
using testing_support::ProgramRun;
using testing_support::readPng;
using testing_support::runProgram;
using testing_support::scratchDir;
using testing_support::traceQuoted;

ProgramRun run(const std::string& name, std::map<std::string, std::string> settings) {
    ProgramRun result = runProgram(kCloverspin.name, std::move(settings), scratchDir(name));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    return result;
}

// A COLORREF as the trace shows it.
std::string traced(std::uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(colour));
    return text;
}

// The 13 points of every PolyBezier line in the trace.
std::vector<std::vector<POINT>> outlinesOf(const std::vector<std::string>& trace) {
    std::vector<std::vector<POINT>> outlines;
    for (const std::string& line : linesStartingWith(trace, "PolyBezier(")) {
        std::vector<POINT> points;
        const char* text = line.c_str() + line.find('{') + 1;
        int x, y, used;
        while (std::sscanf(text, "%d,%d%n", &x, &y, &used) == 2) {
            points.push_back({x, y});
            text += used;
            while (*text == ' ') ++text;
        }
        EXPECT_NE(line.find("}, 13) -> 1"), std::string::npos) << line;
        outlines.push_back(points);
    }
    return outlines;
}

// The outline turned `paints` times about (cx, cy), in this process.
std::vector<POINT> expectedOutline(int paints, int cx, int cy) {
    ModelPoint saved[13];
    std::copy(std::begin(cloverOutline), std::end(cloverOutline), saved);
    for (int i = 0; i < paints; ++i) turnCloverOutline();
    centerX = (float)cx;
    centerY = (float)cy;
    projectCloverOutline();
    std::copy(std::begin(saved), std::end(saved), cloverOutline);
    return {std::begin(cloverDevicePoints), std::end(cloverDevicePoints)};
}

TEST(Cloverspin, SkeletonAndObjectsInTheirOrder) {
    const ProgramRun result = run("order", {{"PLATFORM_SCRIPT", "ticks 1"}});
    std::vector<std::string> calls;
    for (const std::string& line : result.trace)
        if (line.rfind("WndProc", 0) != 0 && line.rfind("DefWindowProcA", 0) != 0)
            calls.push_back(line.substr(0, line.find_first_of("( ")) +
                            (line.rfind("CreatePen", 0) == 0 || line.rfind("CreateSolid", 0) == 0 ||
                                     line.rfind("SetTimer", 0) == 0 ||
                                     line.rfind("CreateWindowExA(", 0) == 0
                                 ? line.substr(line.find('('))
                                 : ""));
    const std::vector<std::string> start(calls.begin(), calls.begin() + 8);
    EXPECT_EQ(
        start,
        (std::vector<std::string>{
            "LoadIconA", "LoadCursorA",
            "CreateSolidBrush(" + traced(colorref(kCloverspin.background)) + ") -> 0x30000A",
            "RegisterClassA",
            "CreateWindowExA(0x0, \"Szkielet_WinAPI\", " + traceQuoted(kCloverspin.ansiCaption) +
                ", 0xCF0000, -2147483648, -2147483648, " + std::to_string(kCloverspin.windowWidth) +
                ", " + std::to_string(kCloverspin.windowHeight) + ", NULL, NULL, 0x700000, NULL)",
            "SetTimer(0x100001, 1000, " + std::to_string(kCloverspin.timerMs) + ", NULL) -> 1",
            "CreatePen(0, " + std::to_string(kCloverspin.rimWidth) + ", " +
                traced(colorref(kCloverspin.rim)) + ") -> 0x40000B",
            "CreateSolidBrush(" + traced(colorref(kCloverspin.fill)) + ") -> 0x30000C"}));
    // Each paint: the draw step's six calls between BeginPaint and EndPaint.
    const auto paint = std::find(calls.begin(), calls.end(), "BeginPaint");
    ASSERT_NE(paint, calls.end());
    EXPECT_EQ(
        std::vector<std::string>(paint, paint + 8),
        (std::vector<std::string>{"BeginPaint", "BeginPaint", "SelectObject", "SelectObject",
                                  "BeginPath", "PolyBezier", "EndPath", "StrokeAndFillPath"}));
    // Destruction: the timer, then the pen, then the brush. Both are still
    // selected into the window's own device context, so the platform keeps
    // them: DeleteObject answers 0.
    const auto destroy = std::find_if(result.trace.begin(), result.trace.end(), [](auto& line) {
        return line.find("WM_DESTROY") != std::string::npos;
    });
    ASSERT_NE(destroy, result.trace.end());
    EXPECT_EQ(
        std::vector<std::string>(destroy + 1, destroy + 5),
        (std::vector<std::string>{"KillTimer(0x100001, 1000) -> 1", "DeleteObject(0x40000B) -> 0",
                                  "DeleteObject(0x30000C) -> 0", "PostQuitMessage(0)"}));
    // The class brush goes with the class.
    EXPECT_EQ(result.trace[result.trace.size() - 2],
              "UnregisterClassA(\"Szkielet_WinAPI\", 0x700000) -> 1");
    EXPECT_EQ(result.trace.back(), "# exit 0, 2 GDI objects left");
}

TEST(Cloverspin, TurnsOncePerPaintNotPerTick) {
    const ProgramRun result =
        run("turns", {{"PLATFORM_CLIENT", "600x600"},
                      {"PLATFORM_SCRIPT", "ticks 2; expose; minimize; ticks 40; restore"}});
    const auto outlines = outlinesOf(result.trace);
    // The first paint, two ticks, an uncovering and the restore: five
    // paints, five turns; the 40 ticks while minimised turn nothing.
    ASSERT_EQ(outlines.size(), 5u);
    EXPECT_EQ(outlines[0][0], (POINT{237, 242}));
    EXPECT_EQ(outlines[0][1], (POINT{-10, 10}));
    for (int paint = 0; paint < 5; ++paint) {
        EXPECT_EQ(outlines[paint], expectedOutline(paint + 1, 300, 300)) << paint;
        EXPECT_EQ(outlines[paint].front(), outlines[paint].back());
    }
}

TEST(Cloverspin, ObjectsAreCreatedOnceAndNothingLeaksOverManyFrames) {
    const auto calls = [](const ProgramRun& result, const std::string& prefix) {
        return linesStartingWith(result.trace, prefix).size();
    };
    const ProgramRun shortRun = run("short", {{"PLATFORM_SCRIPT", "ticks 10"}});
    const ProgramRun longRun = run("long", {{"PLATFORM_SCRIPT", "ticks 10000"}});
    EXPECT_EQ(calls(longRun, "PolyBezier("), 10001u);
    EXPECT_EQ(calls(longRun, "CreatePen("), 1u);
    EXPECT_EQ(calls(longRun, "CreateSolidBrush("), 2u);  // the class brush and the fill
    EXPECT_EQ(calls(longRun, "DeleteObject("), 2u);
    EXPECT_EQ(longRun.trace.back(), shortRun.trace.back());
}

// The picture of the first frame, 600 x 600 so that the centre is (300, 300).
class CloverPicture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const auto dir = scratchDir("picture");
        const ProgramRun result =
            runProgram(kCloverspin.name,
                       {{"PLATFORM_CLIENT", "600x600"},
                        {"PLATFORM_SCRIPT", "capture " + (dir / "clover.png").string()}},
                       dir);
        ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
        image = readPng(dir / "clover.png");
    }
    static Image image;

    static constexpr std::uint32_t kBackground = kCloverspin.background;
    static constexpr std::uint32_t kFill = kCloverspin.fill;
    static constexpr std::uint32_t kRim = kCloverspin.rim;
};

Image CloverPicture::image;

TEST_F(CloverPicture, OnlyItsThreeColoursWithinTheOutlinesReach) {
    ASSERT_EQ(image.width, 600);
    ASSERT_EQ(image.height, 600);
    std::size_t fill = 0, rim = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) {
            const std::uint32_t pixel = image.at(x, y);
            ASSERT_TRUE(pixel == kBackground || pixel == kFill || pixel == kRim)
                << x << "," << y << " " << std::hex << pixel;
            // The leaf tips lie 240 pixels from the centre; the rim reaches
            // 1.5 pixels past them.
            if (std::hypot(x - 300.0, y - 300.0) > 242.0) {
                ASSERT_EQ(pixel, kBackground) << x << "," << y;
            }
            fill += pixel == kFill;
            rim += pixel == kRim;
        }
    EXPECT_EQ(image.at(300, 300), kFill);  // the leaves join about the centre
    EXPECT_GT(fill, 100000u);
    EXPECT_GT(rim, 3000u);
}

TEST_F(CloverPicture, RimIsThreePixelsWideAcrossTheLeafTips) {
    // From the centre outwards through each leaf's tip (turned one paint's
    // turn counter-clockwise): fill, then exactly the rim's width in rim
    // pixels, then background.
    const int directions[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const auto& d : directions) {
        std::vector<std::uint32_t> ray;
        for (int step = 0; step < 300; ++step)
            ray.push_back(image.at(300 + d[0] * step, 300 + d[1] * step));
        const auto rimStart = std::find(ray.begin(), ray.end(), kRim);
        ASSERT_NE(rimStart, ray.end());
        EXPECT_TRUE(std::all_of(ray.begin(), rimStart, [](auto p) { return p == kFill; }));
        const auto rimEnd = std::find_if(rimStart, ray.end(), [](auto p) { return p != kRim; });
        EXPECT_EQ(rimEnd - rimStart, kCloverspin.rimWidth) << d[0] << "," << d[1];
        EXPECT_TRUE(std::all_of(rimEnd, ray.end(), [](auto p) { return p == kBackground; }));
    }
}

TEST_F(CloverPicture, SymmetricUnderAQuarterTurnUpToSinglePixels) {
    // A quarter turn about (300, 300) maps (x, y) to (300 + (y - 300),
    // 300 - (x - 300)). Every pixel must find its colour there or next to it.
    std::size_t exact = 0, total = 0;
    for (int y = 1; y < 599; ++y)
        for (int x = 1; x < 599; ++x) {
            const int tx = y, ty = 600 - x;
            if (tx < 1 || ty < 1 || tx > 598 || ty > 598) continue;
            const std::uint32_t pixel = image.at(x, y);
            ++total;
            if (image.at(tx, ty) == pixel) {
                ++exact;
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = image.at(tx + dx, ty + dy) == pixel;
            ASSERT_TRUE(near) << x << "," << y;
        }
    EXPECT_GT(exact, total * 99 / 100);
}

}  // namespace
