// Paths through a window's device context: the bracket's rules, what
// StrokeAndFillPath paints with the pen and the brush, the fill modes, and
// drawing with a wide pen outside a path.
#include <gtest/gtest.h>

#include <string>

#include "ascii_picture.h"
#include "platform_fixture.h"

namespace platform::test {
namespace {

constexpr raster::Pixel kWhite = 0xFFFFFF;
constexpr raster::Pixel kRed = 0xFF0000;   // the pen, RGB(255, 0, 0)
constexpr raster::Pixel kBlue = 0x0000FF;  // the brush, RGB(0, 0, 255)

class Paths : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        window_ = createPaintedWindow();
        dc_ = windowOf(window_).dc;
    }

    void TearDown() override {
        // Let go of the test's objects, so that they can be deleted.
        SelectObject(dc_, GetStockObject(BLACK_PEN));
        SelectObject(dc_, GetStockObject(WHITE_BRUSH));
        for (HGDIOBJ object : created_) DeleteObject(object);
        PlatformTest::TearDown();
    }

    void select(HGDIOBJ object) {
        created_.push_back(object);
        SelectObject(dc_, object);
    }

    // A w x h picture from (x0, y0): 'r' pen, 'b' brush, '.' white.
    std::string picture(int x0, int y0, int w, int h) const {
        return testing_support::asciiPicture(
            w, h, [&](int x, int y) { return pixel(window_, x0 + x, y0 + y); },
            {{kRed, 'r'}, {kBlue, 'b'}, {kWhite, '.'}});
    }

    void square(int left, int top, int right, int bottom) {
        MoveToEx(dc_, left, top, nullptr);
        LineTo(dc_, right, top);
        LineTo(dc_, right, bottom);
        LineTo(dc_, left, bottom);
        LineTo(dc_, left, top);
    }

    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    std::vector<HGDIOBJ> created_;
};

TEST_F(Paths, TheBracketMustBeClosedAndIsUsedUp) {
    EXPECT_FALSE(StrokeAndFillPath(dc_));  // no path at all
    // A line drawn just before, so that the bracket starts on a context
    // that the lines have just used.
    MoveToEx(dc_, 20, 20, nullptr);
    LineTo(dc_, 30, 20);
    ASSERT_TRUE(BeginPath(dc_));
    square(1, 1, 4, 4);
    EXPECT_FALSE(StrokeAndFillPath(dc_));  // still open
    EXPECT_EQ(picture(0, 0, 6, 6), std::string(6, '.') + "\n" + std::string(6, '.') + "\n" +
                                       std::string(6, '.') + "\n" + std::string(6, '.') + "\n" +
                                       std::string(6, '.') + "\n" + std::string(6, '.') + "\n")
        << "drawing inside a path bracket must not paint";
    ASSERT_TRUE(EndPath(dc_));
    EXPECT_FALSE(EndPath(dc_));
    EXPECT_TRUE(StrokeAndFillPath(dc_));
    EXPECT_FALSE(StrokeAndFillPath(dc_));  // used up
}

TEST_F(Paths, PolyBezierTakesThreeNPlusOnePoints) {
    const POINT points[7] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}, {4, 4}};
    for (DWORD count : {0u, 2u, 3u, 5u, 6u}) EXPECT_FALSE(PolyBezier(dc_, points, count)) << count;
    for (DWORD count : {1u, 4u, 7u}) EXPECT_TRUE(PolyBezier(dc_, points, count)) << count;
    EXPECT_FALSE(PolyBezier(dc_, nullptr, 4));
    EXPECT_FALSE(PolyBezier(nullptr, points, 4));
}

TEST_F(Paths, StrokeAndFillPaintsTheInsideWithTheBrushAndTheOutlineWithThePen) {
    select(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    select(CreateSolidBrush(RGB(0, 0, 255)));
    BeginPath(dc_);
    square(1, 1, 6, 5);
    EndPath(dc_);
    StrokeAndFillPath(dc_);
    EXPECT_EQ(picture(0, 0, 8, 7),
              "........\n"
              ".rrrrrr.\n"
              ".rbbbbr.\n"
              ".rbbbbr.\n"
              ".rbbbbr.\n"
              ".rrrrrr.\n"
              "........\n");
}

TEST_F(Paths, FillModesDifferWhereTheFigureGoesRoundTwice) {
    struct Case {
        int mode;
        char middle;
    };
    for (const Case& c : {Case{ALTERNATE, '.'}, Case{WINDING, 'b'}}) {
        SCOPED_TRACE(c.mode);
        select(CreatePen(PS_NULL, 1, 0));
        select(CreateSolidBrush(RGB(0, 0, 255)));
        SetPolyFillMode(dc_, c.mode);
        BeginPath(dc_);
        square(10, 10, 20, 20);
        square(13, 13, 17, 17);  // the same way round, inside the first
        EndPath(dc_);
        StrokeAndFillPath(dc_);
        EXPECT_EQ(picture(15, 15, 1, 1)[0], c.middle);
        EXPECT_EQ(picture(11, 11, 1, 1)[0], 'b');
    }
}

TEST_F(Paths, PolyBezierOutsideAPathStrokesWithoutFilling) {
    select(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    select(CreateSolidBrush(RGB(0, 0, 255)));
    // A straight "curve" and back: a horizontal line from (1, 2) to (6, 2).
    const POINT points[4] = {{1, 2}, {3, 2}, {4, 2}, {6, 2}};
    ASSERT_TRUE(PolyBezier(dc_, points, 4));
    EXPECT_EQ(picture(0, 1, 8, 3),
              "........\n"
              ".rrrrr..\n"
              "........\n");
}

TEST_F(Paths, AWidePenDrawsLinesThreePixelsAcrossWithRoundEnds) {
    select(CreatePen(PS_SOLID, 3, RGB(255, 0, 0)));
    MoveToEx(dc_, 2, 3, nullptr);
    LineTo(dc_, 8, 3);
    EXPECT_EQ(picture(0, 0, 11, 7),
              "...........\n"
              "...........\n"
              ".rrrrrrrrr.\n"
              ".rrrrrrrrr.\n"
              ".rrrrrrrrr.\n"
              "...........\n"
              "...........\n");
}

}  // namespace
}  // namespace platform::test
