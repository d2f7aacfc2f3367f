// The calls students' programs make beyond the reference programs': the
// shapes, memory device contexts and BitBlt, GetDC and ReleaseDC, the
// system colour brushes, PeekMessageA (also under the user's clock keys),
// Sleep and GetTickCount, and the W forms. Pictures are small ASCII grids:
// '#' the pen, 'b' the brush, '.' white.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ascii_picture.h"
#include "platform_fixture.h"
#include "user32/frame_output.h"
#include "user32/user_clock.h"

namespace platform::test {
namespace {

constexpr raster::Pixel kWhite = 0xFFFFFF;
constexpr raster::Pixel kBlack = 0x000000;
constexpr raster::Pixel kBlue = 0x0000FF;

class StudentCalls : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        window_ = createPaintedWindow(200, 150);
        dc_ = windowOf(window_).dc;
        brush_ = CreateSolidBrush(RGB(0, 0, 255));
        SelectObject(dc_, brush_);
    }
    void TearDown() override {
        SelectObject(dc_, GetStockObject(WHITE_BRUSH));
        DeleteObject(brush_);
        PlatformTest::TearDown();
    }
    std::string picture(int w, int h) const {
        return testing_support::asciiPicture(w, h,
                                             [&](int x, int y) { return pixel(window_, x, y); },
                                             {{kBlack, '#'}, {kBlue, 'b'}, {kWhite, '.'}});
    }
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    HBRUSH brush_ = nullptr;
};

struct ShapeCase {
    const char* name;
    std::function<void(HDC)> draw;
    const char* expected;
};

// What each shape lights, on the documented rules: Rectangle's outline
// inside [left, right - 1] x [top, bottom - 1], a null pen's fill one pixel
// smaller, Polyline as LineTo would draw it, PolylineTo from the current
// position, Polygon filled and outlined.
TEST_F(StudentCalls, ShapesLightWhatTheirRulesSay) {
    const POINT zigzag[3] = {{0, 0}, {3, 0}, {3, 3}};
    const ShapeCase cases[] = {
        {"Rectangle", [](HDC dc) { Rectangle(dc, 1, 1, 5, 4); },
         "......\n.####.\n.#bb#.\n.####.\n......\n"},
        {"Rectangle, corners swapped", [](HDC dc) { Rectangle(dc, 5, 4, 1, 1); },
         "......\n.####.\n.#bb#.\n.####.\n......\n"},
        {"Rectangle, null pen",
         [](HDC dc) {
             SelectObject(dc, GetStockObject(NULL_PEN));
             Rectangle(dc, 1, 1, 5, 4);
             SelectObject(dc, GetStockObject(BLACK_PEN));
         },
         "......\n.bbb..\n.bbb..\n......\n......\n"},
        // Corners at the 32-bit limits: the outline is far away, the
        // inside covers everything near the middle.
        {"Rectangle across the 32-bit range",
         [](HDC dc) { Rectangle(dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX); },
         "bbbbbb\nbbbbbb\nbbbbbb\nbbbbbb\nbbbbbb\n"},
        {"Ellipse across the 32-bit range",
         [](HDC dc) { Ellipse(dc, INT_MAX, INT_MAX, INT_MIN, INT_MIN); },
         "bbbbbb\nbbbbbb\nbbbbbb\nbbbbbb\nbbbbbb\n"},
        {"Polyline, end pixel left out", [&](HDC dc) { Polyline(dc, zigzag, 3); },
         "####..\n...#..\n...#..\n......\n......\n"},
        {"PolylineTo from the current position",
         [&](HDC dc) {
             MoveToEx(dc, 0, 4, nullptr);
             PolylineTo(dc, zigzag + 2, 1);
             LineTo(dc, 5, 3);
         },
         "......\n......\n......\n..###.\n##....\n"},
        {"Polygon",
         [](HDC dc) {
             const POINT box[4] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
             Polygon(dc, box, 4);
         },
         "......\n.####.\n.#bb#.\n.####.\n......\n"},
    };
    for (const ShapeCase& c : cases) {
        RECT all{0, 0, 200, 150};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        c.draw(dc_);
        EXPECT_EQ(picture(6, 5), c.expected) << c.name;
    }
}

// The clover's way: MoveToEx, PolyBezierTo and CloseFigure in a path give
// the pixels PolyBezier's figure gives.
TEST_F(StudentCalls, PolyBezierToInAPathIsPolyBezierFromThePosition) {
    const POINT curve[7] = {{10, 10}, {60, 0}, {60, 80}, {40, 60}, {20, 40}, {0, 60}, {10, 10}};
    const auto draw = [&](bool split) {
        RECT all{0, 0, 200, 150};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        BeginPath(dc_);
        if (split) {
            MoveToEx(dc_, curve[0].x, curve[0].y, nullptr);
            EXPECT_TRUE(PolyBezierTo(dc_, curve + 1, 6));
            EXPECT_TRUE(CloseFigure(dc_));
        } else {
            PolyBezier(dc_, curve, 7);
        }
        EndPath(dc_);
        StrokeAndFillPath(dc_);
        return picture(70, 70);
    };
    EXPECT_EQ(draw(true), draw(false));
    EXPECT_FALSE(CloseFigure(dc_));             // outside a path
    EXPECT_FALSE(PolyBezierTo(dc_, curve, 2));  // not 3n points
}

TEST_F(StudentCalls, EllipseStaysInsideItsBoxAndFills) {
    Ellipse(dc_, 10, 10, 31, 21);
    EXPECT_EQ(pixel(window_, 20, 15), kBlue);  // the middle
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(pixel(window_, x, 9), kWhite);
        EXPECT_EQ(pixel(window_, x, 21), kWhite);
    }
    EXPECT_EQ(pixel(window_, 10, 15), kBlack);  // the left end
    EXPECT_EQ(pixel(window_, 31, 15), kWhite);  // right of the right end
}

// Double buffering: drawn into a compatible bitmap, copied with BitBlt,
// and the objects let go of in the usual order.
TEST_F(StudentCalls, AMemoryContextsPictureReachesTheWindowThroughBitBlt) {
    HDC memory = CreateCompatibleDC(dc_);
    ASSERT_TRUE(memory);
    HBITMAP bitmap = CreateCompatibleBitmap(dc_, 4, 3);
    HGDIOBJ old = SelectObject(memory, bitmap);
    ASSERT_TRUE(old);
    EXPECT_FALSE(SelectObject(dc_, bitmap));  // a window's context takes no bitmap
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(SelectObject(other, bitmap));  // selected elsewhere already
    RECT r{0, 0, 4, 3};
    FillRect(memory, &r, brush_);
    MoveToEx(memory, 0, 1, nullptr);
    LineTo(memory, 4, 1);
    EXPECT_TRUE(BitBlt(dc_, 1, 1, 4, 3, memory, 0, 0, SRCCOPY));
    EXPECT_EQ(picture(6, 5), "......\n.bbbb.\n.####.\n.bbbb.\n......\n");
    EXPECT_FALSE(DeleteObject(bitmap));                               // still selected
    EXPECT_FALSE(BitBlt(dc_, 0, 0, 1, 1, memory, 0, 0, 0x00EE0086));  // not provided
    EXPECT_EQ(SelectObject(memory, old), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_FALSE(DeleteDC(dc_));  // a window's own
}

// A bitmap made before any memory context is the program's like any other:
// the one a memory context starts with is the shared default one.
TEST_F(StudentCalls, AMemoryContextStartsWithTheDefaultBitmapWhateverCameFirst) {
    HBITMAP early = CreateCompatibleBitmap(dc_, 4, 3);
    ASSERT_TRUE(early);
    EXPECT_TRUE(DeleteObject(early));
    HDC memory = CreateCompatibleDC(dc_);
    ASSERT_TRUE(memory);
    HBITMAP bitmap = CreateCompatibleBitmap(dc_, 4, 3);
    const HGDIOBJ initial = SelectObject(memory, bitmap);
    EXPECT_NE(initial, nullptr);
    EXPECT_NE(initial, early);
    EXPECT_NE(initial, bitmap);
    EXPECT_TRUE(DeleteObject(initial)) << "the default bitmap stays, as a stock object does";
    EXPECT_EQ(SelectObject(memory, initial), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
}

// A bitmap still selected when its context is deleted is let go of then;
// once deleted, its handle is refused everywhere and no later bitmap gets it.
TEST_F(StudentCalls, ADeletedBitmapsHandleIsRefusedAndNeverReused) {
    HDC memory = CreateCompatibleDC(dc_);
    HBITMAP bitmap = CreateCompatibleBitmap(dc_, 4, 3);
    ASSERT_TRUE(SelectObject(memory, bitmap));
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(bitmap));

    EXPECT_FALSE(DeleteObject(bitmap)) << "a second deletion";
    memory = CreateCompatibleDC(dc_);
    EXPECT_FALSE(SelectObject(memory, bitmap));
    HBITMAP next = CreateCompatibleBitmap(dc_, 4, 3);
    EXPECT_NE(next, bitmap);
    const HGDIOBJ initial = SelectObject(memory, next);
    ASSERT_TRUE(initial);
    EXPECT_NE(initial, bitmap) << "the refusal left the context its default bitmap";
    EXPECT_EQ(SelectObject(memory, initial), next);
    EXPECT_TRUE(DeleteObject(next));
    EXPECT_TRUE(DeleteDC(memory));
}

TEST_F(StudentCalls, BitBltCopiesOnlyWhatTheSourceHasAndOverlapsSafely) {
    MoveToEx(dc_, 0, 0, nullptr);
    LineTo(dc_, 3, 0);
    EXPECT_TRUE(BitBlt(dc_, 0, 1, 3, 2, dc_, 0, 0, SRCCOPY));  // down over itself
    EXPECT_EQ(picture(4, 4), "###.\n###.\n....\n....\n");
    EXPECT_TRUE(BitBlt(dc_, 0, 0, 10, 10, dc_, 195, 145, SRCCOPY));  // half outside
}

TEST_F(StudentCalls, SystemColourBrushesAreBrushesOfTheirColour) {
    const struct {
        int index;
        COLORREF colour;
    } cases[] = {{COLOR_WINDOW, RGB(255, 255, 255)},
                 {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
                 {COLOR_BTNFACE, RGB(240, 240, 240)}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetSysColor(c.index), c.colour);
        RECT r{0, 0, 1, 1};
        FillRect(dc_, &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(c.index + 1)));
        EXPECT_EQ(pixel(window_, 0, 0), raster::pixelFromColorref(c.colour)) << c.index;
        // GetSysColorBrush gives a real brush, the same every time, which
        // SelectObject takes as well; the index itself it does not.
        const HBRUSH system = GetSysColorBrush(c.index);
        EXPECT_EQ(GetSysColorBrush(c.index), system);
        EXPECT_NE(SelectObject(dc_, system), nullptr);
        EXPECT_EQ(
            SelectObject(dc_, reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(c.index + 1))),
            nullptr);
        SelectObject(dc_, GetStockObject(WHITE_BRUSH));
        FillRect(dc_, &r, GetSysColorBrush(COLOR_WINDOWTEXT));
        FillRect(dc_, &r, system);
        EXPECT_EQ(pixel(window_, 0, 0), raster::pixelFromColorref(c.colour)) << c.index;
    }
    // Deleting one changes nothing: it is the system's.
    DeleteObject(GetSysColorBrush(COLOR_WINDOW));
    RECT r{0, 0, 1, 1};
    FillRect(dc_, &r, GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(pixel(window_, 0, 0), raster::pixelFromColorref(RGB(255, 255, 255)));
}

// What is drawn through GetDC is sent out on ReleaseDC, like a paint.
TEST_F(StudentCalls, ReleaseDCSendsTheFrameOut) {
    const auto folder = std::filesystem::temp_directory_path() / "student_calls_capture";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    frameOutputs().captureDir = folder.string();
    HDC dc = GetDC(window_);
    EXPECT_EQ(dc, dc_);
    EXPECT_EQ(ReleaseDC(window_, dc), 1);
    EXPECT_EQ(ReleaseDC(window_, nullptr), 0);
    EXPECT_EQ(frameOutputs().captureCount, 1u);
    EXPECT_TRUE(std::filesystem::exists(folder / "frame-000001.png"));
    EXPECT_FALSE(GetDC(nullptr));
    failingOperations().set(static_cast<std::size_t>(Operation::GetDC));
    EXPECT_FALSE(GetDC(window_));
    frameOutputs().captureDir.clear();
    std::filesystem::remove_all(folder);
}

TEST_F(StudentCalls, PeekMessageRemovesOrLeavesAndSleepMovesTheVirtualClock) {
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    PostMessageA(window_, 0x0400, 1, 2);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT{0x0400});
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    SetTimer(window_, 1, 100, nullptr);
    const DWORD start = GetTickCount();
    Sleep(250);
    EXPECT_EQ(GetTickCount() - start, 250u);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT{WM_TIMER});
    PostQuitMessage(3);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT{WM_QUIT});
    EXPECT_EQ(msg.wParam, WPARAM{3});
}

// A loop on PeekMessageA runs on the program's clock as one on GetMessageA
// does: no timer while the user holds the clock, one per step, and at the
// speed the user chose.
TEST_F(StudentCalls, PeekMessageHandsOutTimersOnTheProgramsClock) {
    MSG msg{};
    SetTimer(window_, 1, 100, nullptr);
    actOnClock(ClockAction::Pause);
    Sleep(250);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    actOnClock(ClockAction::Step);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT{WM_TIMER});
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "one timer message per step";
    // At 1/8x the next tick, 100 ms away on the program's clock, is 800 ms
    // away on the backend's.
    actOnClock(ClockAction::Resume);
    setClockSpeed(-3);
    Sleep(750);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    Sleep(50);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT{WM_TIMER});
}

TEST_F(StudentCalls, TheWFormsAndRegisterClassExWorkAsTheAForms) {
    WNDCLASSEXW wide{};
    wide.cbSize = sizeof wide;
    wide.lpfnWndProc = recordingProcedure;
    wide.lpszClassName = u"Wide\u0141";
    EXPECT_TRUE(RegisterClassExW(&wide));
    HWND window =
        CreateWindowExW(0, u"Wide\u0141", u"Caption \u0105", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    EXPECT_EQ(windowOf(window).className, "Wide\xA3");  // Windows-1250
    EXPECT_EQ(windowOf(window).caption, "Caption \xB9");
    WNDCLASSEXA narrow{};
    narrow.cbSize = sizeof narrow - 1;  // a wrong size is refused
    narrow.lpfnWndProc = recordingProcedure;
    narrow.lpszClassName = "Narrow";
    EXPECT_FALSE(RegisterClassExA(&narrow));
    narrow.cbSize = sizeof narrow;
    failingOperations().set(static_cast<std::size_t>(Operation::RegisterClassExA));
    EXPECT_FALSE(RegisterClassExA(&narrow));
    failingOperations().reset();
    EXPECT_TRUE(RegisterClassExA(&narrow));
}

}  // namespace
}  // namespace platform::test
