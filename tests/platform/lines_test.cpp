// MoveToEx and LineTo through a window's device context: the current
// position, the half-open one-pixel line of the default pen, pen colours,
// the null pen, and refused device contexts.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ascii_picture.h"
#include "platform_fixture.h"

namespace platform::test {
namespace {

class Lines : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        window_ = createPaintedWindow();
        dc_ = windowOf(window_).dc;
    }

    // The top-left 8 x 6 pixels as text, '#' for black, '.' for white and '?'
    // for anything else, so that a wrong pixel shows where it is.
    std::string corner() const {
        return testing_support::asciiPicture(8, 6,
                                             [this](int x, int y) { return pixel(window_, x, y); },
                                             {{0x000000, '#'}, {0xFFFFFF, '.'}});
    }

    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

TEST_F(Lines, TheDefaultPenDrawsBlackHalfOpenLines) {
    struct Case {
        const char* name;
        POINT from, to;
        const char* expected;
    };
    const Case cases[] = {
        {"rightwards",
         {1, 1},
         {6, 1},
         "........\n"
         ".#####..\n"
         "........\n"
         "........\n"
         "........\n"
         "........\n"},
        {"leftwards",
         {6, 1},
         {1, 1},
         "........\n"
         "..#####.\n"
         "........\n"
         "........\n"
         "........\n"
         "........\n"},
        {"downwards",
         {2, 0},
         {2, 4},
         "..#.....\n"
         "..#.....\n"
         "..#.....\n"
         "..#.....\n"
         "........\n"
         "........\n"},
        {"diagonal",
         {0, 0},
         {4, 4},
         "#.......\n"
         ".#......\n"
         "..#.....\n"
         "...#....\n"
         "........\n"
         "........\n"},
        {"x-major with a tie",
         {0, 1},
         {4, 2},
         "........\n"
         "###.....\n"
         "...#....\n"
         "........\n"
         "........\n"
         "........\n"},
        {"a point",
         {3, 3},
         {3, 3},
         "........\n"
         "........\n"
         "........\n"
         "........\n"
         "........\n"
         "........\n"},
    };
    const RECT corner8x6{0, 0, 8, 6};
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    for (const Case& c : cases) {
        FillRect(dc_, &corner8x6, white);
        EXPECT_TRUE(MoveToEx(dc_, c.from.x, c.from.y, nullptr));
        EXPECT_TRUE(LineTo(dc_, c.to.x, c.to.y));
        EXPECT_EQ(corner(), c.expected) << c.name;
    }
}

TEST_F(Lines, TheCurrentPositionFollowsEveryMoveAndLine) {
    POINT old{-1, -1};
    EXPECT_TRUE(MoveToEx(dc_, 10, 20, &old));
    EXPECT_EQ(old.x, 0) << "a new device context starts at (0, 0)";
    EXPECT_EQ(old.y, 0);
    LineTo(dc_, 30, 40);
    EXPECT_TRUE(MoveToEx(dc_, -5, 7, &old));
    EXPECT_EQ(old.x, 30);
    EXPECT_EQ(old.y, 40);
    EXPECT_TRUE(MoveToEx(dc_, 0, 0, &old));
    EXPECT_EQ(old.x, -5);
    EXPECT_EQ(old.y, 7);
}

TEST_F(Lines, ConsecutiveLinesJoinWithoutGaps) {
    MoveToEx(dc_, 1, 1, nullptr);
    LineTo(dc_, 4, 1);
    LineTo(dc_, 4, 4);
    LineTo(dc_, 1, 4);
    LineTo(dc_, 1, 1);
    EXPECT_EQ(corner(),
              "........\n"
              ".####...\n"
              ".#..#...\n"
              ".#..#...\n"
              ".####...\n"
              "........\n");
}

TEST_F(Lines, ThePenColourReachesTheFramebuffer) {
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN blueish = CreatePen(PS_SOLID, 0, RGB(1, 2, 3));
    SelectObject(dc_, red);
    MoveToEx(dc_, 0, 0, nullptr);
    LineTo(dc_, 5, 0);
    SelectObject(dc_, blueish);
    LineTo(dc_, 5, 5);
    EXPECT_EQ(pixel(window_, 4, 0), 0xFF0000u);
    EXPECT_EQ(pixel(window_, 5, 0), 0x010203u) << "a zero width is one pixel";
    EXPECT_EQ(pixel(window_, 5, 4), 0x010203u);
    EXPECT_EQ(pixel(window_, 5, 5), 0xFFFFFFu);
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    DeleteObject(red);
    DeleteObject(blueish);
}

TEST_F(Lines, TheNullPenOnlyMoves) {
    SelectObject(dc_, GetStockObject(NULL_PEN));
    MoveToEx(dc_, 0, 0, nullptr);
    EXPECT_TRUE(LineTo(dc_, 7, 5));
    EXPECT_EQ(corner(),
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n");
    POINT old{};
    MoveToEx(dc_, 0, 0, &old);
    EXPECT_EQ(old.x, 7);
    EXPECT_EQ(old.y, 5);
}

TEST_F(Lines, LinesFarOutsideTheClientAreaAreClipped) {
    MoveToEx(dc_, -2000000000, 3, nullptr);
    EXPECT_TRUE(LineTo(dc_, 2000000000, 3));
    MoveToEx(dc_, 1, -2000000000, nullptr);
    EXPECT_TRUE(LineTo(dc_, 1, 2000000000));
    EXPECT_EQ(pixel(window_, 0, 3), 0u);
    EXPECT_EQ(pixel(window_, 783, 3), 0u);
    EXPECT_EQ(pixel(window_, 1, 560), 0u);
    EXPECT_EQ(pixel(window_, 2, 2), 0xFFFFFFu);
}

// Lines reaching the ends of the 32-bit range, with a wide pen too: what
// they drew is all erased by the next paint, which fills only where the
// layer knows that drawing has been.
TEST_F(Lines, TheEraseAfterLinesAtThe32BitLimitsLeavesNothing) {
    constexpr int kLow = std::numeric_limits<int>::min();
    constexpr int kHigh = std::numeric_limits<int>::max();
    HPEN wide = CreatePen(PS_SOLID, 9, RGB(0, 0, 0));
    for (HGDIOBJ pen : {static_cast<HGDIOBJ>(GetStockObject(BLACK_PEN)), HGDIOBJ(wide)}) {
        SelectObject(dc_, pen);
        MoveToEx(dc_, kLow, kLow, nullptr);
        EXPECT_TRUE(LineTo(dc_, kHigh, kHigh));
        MoveToEx(dc_, kHigh, kLow + 300, nullptr);
        EXPECT_TRUE(LineTo(dc_, kLow, kHigh - 300));
    }
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
    EXPECT_EQ(pixel(window_, 100, 100), 0u);
    InvalidateRect(window_, nullptr, TRUE);
    paint(window_);
    const raster::Canvas canvas = windowOf(window_).framebuffer.canvas();
    int left = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) left += canvas.row(y)[x] != 0xFFFFFF;
    EXPECT_EQ(left, 0);
}

// Untraced, a one-pixel LineTo inside the client area takes the fast path,
// where lines wait in a queue to be drawn together; traced, every call
// takes the whole road at once. Both must draw the same pixels, in the same
// order with the fills between them, and leave the same positions; what
// the fast path drew must be all erased by the next paint.
TEST_F(Lines, TracedAndUntracedLinesDrawTheSameAndEraseTheSame) {
    const raster::Canvas canvas = windowOf(window_).framebuffer.canvas();
    HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // Lines anywhere, or only lines inside the client area, whose box the
    // erase learns of from the fast path alone; more of them than the
    // queue holds, with pens changed and rectangles filled between them.
    const auto drawAll = [&](int margin) {
        std::mt19937 random(2024);
        std::uniform_int_distribution<int> x(-margin, canvas.width - 1 + margin);
        std::uniform_int_distribution<int> y(-margin, canvas.height - 1 + margin);
        std::vector<POINT> positions;
        for (int i = 0; i < 9000; ++i) {
            if (i % 500 == 0) SelectObject(dc_, i % 1000 ? red : GetStockObject(BLACK_PEN));
            if (i % 97 == 0) {
                const int left = x(random), top = y(random);
                const RECT rect{left, top, left + 40, top + 30};
                FillRect(dc_, &rect, blue);
            }
            POINT before{};
            MoveToEx(dc_, x(random), y(random), i % 2 ? &before : nullptr);
            LineTo(dc_, x(random), y(random));
            positions.push_back(before);
        }
        SelectObject(dc_, GetStockObject(BLACK_PEN));
        return positions;
    };
    // Asked for afresh each time: the lines drawn since are in it then.
    const auto pixels = [&] {
        const raster::Canvas canvas = windowOf(window_).framebuffer.canvas();
        std::vector<raster::Pixel> all;
        for (int y = 0; y < canvas.height; ++y)
            all.insert(all.end(), canvas.row(y), canvas.row(y) + canvas.width);
        return all;
    };
    const auto repaint = [&] {
        InvalidateRect(window_, nullptr, TRUE);
        paint(window_);
    };

    const std::vector<raster::Pixel> white(static_cast<std::size_t>(canvas.width) * canvas.height,
                                           0xFFFFFF);
    drawAll(0);
    repaint();
    EXPECT_EQ(pixels(), white);

    const std::vector<POINT> untracedPositions = drawAll(40);
    const std::vector<raster::Pixel> untraced = pixels();
    repaint();
    EXPECT_EQ(pixels(), white);

    std::string error;
    ASSERT_TRUE(trace::openFile("/dev/null", error)) << error;
    const std::vector<POINT> tracedPositions = drawAll(40);
    trace::close();
    EXPECT_EQ(pixels(), untraced);
    ASSERT_EQ(tracedPositions.size(), untracedPositions.size());
    for (std::size_t i = 0; i < tracedPositions.size(); ++i) {
        EXPECT_EQ(tracedPositions[i].x, untracedPositions[i].x);
        EXPECT_EQ(tracedPositions[i].y, untracedPositions[i].y);
    }
    DeleteObject(red);
    DeleteObject(blue);
}

// A resize copies the pixels both sizes share, queued lines drawn first.
TEST_F(Lines, ALineStillQueuedWhenTheWindowResizesIsKept) {
    MoveToEx(dc_, 10, 10, nullptr);
    LineTo(dc_, 10, 10);  // the whole road, which makes the context's view
    LineTo(dc_, 30, 10);
    setClientSize(windowOf(window_), {900, 700});
    EXPECT_EQ(pixel(window_, 20, 10), 0u);
}

TEST_F(Lines, AnInvalidDeviceContextIsRefused) {
    HWND gone = createPaintedWindow();
    HDC stale = windowOf(gone).dc;
    // Drawn through just before it goes, as a window's last paint would be.
    MoveToEx(stale, 1, 1, nullptr);
    LineTo(stale, 5, 5);
    DestroyWindow(gone);
    POINT old{-1, -1};
    for (HDC dc : {HDC{}, reinterpret_cast<HDC>(0x12345), stale}) {
        EXPECT_FALSE(MoveToEx(dc, 1, 1, &old));
        EXPECT_FALSE(MoveToEx(dc, 1, 1, nullptr));
        EXPECT_FALSE(LineTo(dc, 5, 5));
    }
    EXPECT_EQ(old.x, -1) << "a refused MoveToEx writes nothing";
}

}  // namespace
}  // namespace platform::test
