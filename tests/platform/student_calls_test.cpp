// The calls students' programs make beyond the reference programs': the
// shapes, memory device contexts and BitBlt, GetDC and ReleaseDC, the
// system colour brushes, PeekMessageA (also under the user's clock keys and
// in a polling loop), Sleep and GetTickCount, the viewport origin, text,
// rectangles, system metrics, the caption, and the W forms. Pictures are small ASCII grids:
// '#' the pen, 'b' the brush, '.' white.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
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

// A game loop on PeekMessageA and GetTickCount, with no timer and no
// Sleep: each poll that finds nothing is a millisecond on the virtual
// clock, so the loop's 100 ms ticks come every 100 empty polls, the same
// in every run, and each tick's paint comes from the queue as usual.
TEST_F(StudentCalls, APollingLoopSeesTheVirtualClockAdvanceAsItPolls) {
    int ticks = 0, paints = 0, emptyPolls = 0;
    handler() = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT) return std::nullopt;
        ++paints;
        paint(window);
        return 0;
    };
    const DWORD start = GetTickCount();
    DWORD last = start;
    MSG msg{};
    while (ticks < 3) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        } else {
            ++emptyPolls;
            if (GetTickCount() - last >= 100) {
                ++ticks;
                last += 100;
                InvalidateRect(window_, nullptr, FALSE);
            }
        }
        ASSERT_LT(emptyPolls, 1000) << "the clock does not move as the loop polls";
    }
    EXPECT_EQ(emptyPolls, 300);
    EXPECT_EQ(GetTickCount() - start, 300u);
    EXPECT_EQ(paints, 2) << "the third tick's paint is still queued";
    // PM_NOREMOVE polls count as much; a poll that finds something does not.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(GetTickCount() - start, 300u);
    paint(window_);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(GetTickCount() - start, 301u);
}

// A timer comes due for a loop that only polls: 100 empty polls after
// SetTimer(100), and then every 100 more.
TEST_F(StudentCalls, APollingLoopsTimerFiresAfterItsIntervalInPolls) {
    SetTimer(window_, 7, 100, nullptr);
    MSG msg{};
    std::vector<int> firedAfter;
    for (int poll = 1; poll <= 250 && firedAfter.size() < 2; ++poll)
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_TIMER)
            firedAfter.push_back(poll);
    EXPECT_EQ(firedAfter, (std::vector<int>{101, 202}));
}

// The calls' results as the platform documents them, each one's failure
// under PLATFORM_FAIL among them.
TEST_F(StudentCalls, TheSmallCallsAnswerAsDocumented) {
    RECT r{};
    RECT calc{10, 20, 0, 0};
    const struct {
        const char* name;
        std::function<long()> call;
        long expected;
        Operation operation;
    } cases[] = {
        {"SetRect", [&] { return SetRect(&r, 5, 6, 1, 2); }, TRUE, Operation::SetRect},
        {"SetRect, no rectangle", [] { return SetRect(nullptr, 0, 0, 1, 1); }, FALSE,
         Operation::SetRect},
        // The frame the layer sizes windows by: 2 x (4 + 4) and 23 + 4 + 4.
        {"SM_CXSCREEN", [] { return GetSystemMetrics(SM_CXSCREEN); }, 1920,
         Operation::GetSystemMetrics},
        {"SM_CYSCREEN", [] { return GetSystemMetrics(SM_CYSCREEN); }, 1080,
         Operation::GetSystemMetrics},
        {"frame across",
         [] { return 2 * (GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER)); },
         800 - 784, Operation::GetSystemMetrics},
        {"frame down",
         [] {
             return GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME) +
                    2 * GetSystemMetrics(SM_CXPADDEDBORDER);
         },
         600 - 561, Operation::GetSystemMetrics},
        {"an index the layer does not know", [] { return GetSystemMetrics(9999); }, 0,
         Operation::GetSystemMetrics},
        {"ValidateRect, no window", [] { return ValidateRect(nullptr, nullptr); }, FALSE,
         Operation::ValidateRect},
        {"SetWindowTextA", [&] { return SetWindowTextA(window_, "Nowy \xB9"); }, TRUE,
         Operation::SetWindowTextA},
        {"SetWindowTextA, no window", [] { return SetWindowTextA(nullptr, "x"); }, FALSE,
         Operation::SetWindowTextA},
        {"TextOutA", [&] { return TextOutA(dc_, 1, 1, "angle", 5); }, TRUE, Operation::TextOutA},
        {"TextOutA, a negative count", [&] { return TextOutA(dc_, 1, 1, "angle", -1); }, FALSE,
         Operation::TextOutA},
        {"TextOutA, no context", [] { return TextOutA(nullptr, 1, 1, "angle", 5); }, FALSE,
         Operation::TextOutA},
        // Two lines of the notional 8 x 16 cell, the longer 5 wide.
        {"DrawTextA", [&] { return DrawTextA(dc_, "ab\r\ncdefg", -1, &calc, DT_CALCRECT); }, 32,
         Operation::DrawTextA},
        {"DrawTextA, one line", [&] { return DrawTextA(dc_, "ab\ncd", 5, &r, DT_SINGLELINE); }, 16,
         Operation::DrawTextA},
        {"DrawTextA, no rectangle", [&] { return DrawTextA(dc_, "ab", 2, nullptr, 0); }, 0,
         Operation::DrawTextA},
        {"SetViewportOrgEx", [&] { return SetViewportOrgEx(dc_, 0, 0, nullptr); }, TRUE,
         Operation::SetViewportOrgEx},
        {"SetViewportOrgEx, far beyond any window",
         [&] { return SetViewportOrgEx(dc_, INT_MIN, 0, nullptr); }, FALSE,
         Operation::SetViewportOrgEx},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.name;
        failingOperations().set(static_cast<std::size_t>(c.operation));
        EXPECT_EQ(c.call(), 0) << c.name << ", made to fail";
        failingOperations().reset();
    }
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 1) << "SetRect does not normalise";
    EXPECT_EQ(calc.right, 10 + 5 * 8);
    EXPECT_EQ(calc.bottom, 20 + 2 * 16);
    EXPECT_EQ(picture(6, 5), "......\n......\n......\n......\n......\n") << "text is not drawn";
}

// The caption goes through WM_SETTEXT, which the procedure may see and
// DefWindowProcA stores; the W form arrives as Windows-1250.
TEST_F(StudentCalls, SetWindowTextSendsWmSetTextAndChangesTheCaption) {
    EXPECT_TRUE(SetWindowTextW(window_, u"Siatka \u0105"));
    EXPECT_EQ(windowOf(window_).caption, "Siatka \xB9");
    EXPECT_EQ(receivedMessages(), (std::vector<UINT>{WM_SETTEXT}));
    handler() = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_SETTEXT) return FALSE;  // refused: the caption stays
        return std::nullopt;
    };
    EXPECT_FALSE(SetWindowTextA(window_, "Other"));
    EXPECT_EQ(windowOf(window_).caption, "Siatka \xB9");
}

// The update region is one rectangle: a validated part goes where what is
// left is a rectangle, and nothing goes otherwise.
TEST_F(StudentCalls, ValidateRectTakesWhatLeavesARectangle) {
    const struct {
        const char* name;
        std::optional<RECT> valid;
        std::optional<RECT> left;
    } cases[] = {
        {"all of it", std::nullopt, std::nullopt},
        {"a rectangle over it", RECT{-5, -5, 300, 300}, std::nullopt},
        {"the top half", RECT{0, 0, 100, 50}, RECT{0, 50, 100, 100}},
        {"the bottom, from beyond the sides", RECT{-1, 70, 101, 200}, RECT{0, 0, 100, 70}},
        {"the left side", RECT{0, 0, 30, 100}, RECT{30, 0, 100, 100}},
        {"the right side", RECT{60, -1, 101, 101}, RECT{0, 0, 60, 100}},
        {"a hole in the middle", RECT{10, 10, 20, 20}, RECT{0, 0, 100, 100}},
        {"a corner", RECT{50, 50, 100, 100}, RECT{0, 0, 100, 100}},
        {"elsewhere", RECT{120, 0, 150, 100}, RECT{0, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        const RECT invalid{0, 0, 100, 100};
        InvalidateRect(window_, &invalid, TRUE);
        EXPECT_TRUE(ValidateRect(window_, c.valid ? &*c.valid : nullptr)) << c.name;
        const UpdateRegion& update = windowOf(window_).update;
        EXPECT_EQ(update.invalid, c.left.has_value()) << c.name;
        if (c.left && update.invalid) {
            EXPECT_EQ(update.rect.left, c.left->left) << c.name;
            EXPECT_EQ(update.rect.top, c.left->top) << c.name;
            EXPECT_EQ(update.rect.right, c.left->right) << c.name;
            EXPECT_EQ(update.rect.bottom, c.left->bottom) << c.name;
        }
        paint(window_);
    }
}

// Everything drawn with the viewport origin at (2, 1) lands where the same
// drawing one origin's worth further right and down lands at (0, 0), clip
// and all: lines on the fast path and off it, shapes, paths, fills, BitBlt.
TEST_F(StudentCalls, TheViewportOriginMovesEveryDrawingCall) {
    const ShapeCase cases[] = {
        {"MoveToEx and LineTo",
         [](HDC dc) {
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 3, 0);
             LineTo(dc, 3, 2);
         },
         nullptr},
        {"a wide pen",
         [](HDC dc) {
             HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
             HGDIOBJ old = SelectObject(dc, wide);
             MoveToEx(dc, 1, 1, nullptr);
             LineTo(dc, 2, 1);
             DeleteObject(SelectObject(dc, old));
         },
         nullptr},
        {"Rectangle", [](HDC dc) { Rectangle(dc, 0, 0, 3, 3); }, nullptr},
        {"Polygon",
         [](HDC dc) {
             const POINT box[4] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
             Polygon(dc, box, 4);
         },
         nullptr},
        {"a path",
         [](HDC dc) {
             BeginPath(dc);
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 3, 0);
             LineTo(dc, 0, 2);
             EndPath(dc);
             StrokeAndFillPath(dc);
         },
         nullptr},
        {"FillRect",
         [](HDC dc) {
             const RECT r{0, 0, 2, 2};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         },
         nullptr},
        {"BitBlt of a memory context's pixels",
         [](HDC dc) {
             HDC memory = CreateCompatibleDC(dc);
             HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
             HGDIOBJ old = SelectObject(memory, bitmap);
             BitBlt(dc, 1, 0, 2, 2, memory, 0, 0, SRCCOPY);
             DeleteObject(SelectObject(memory, old));
             DeleteDC(memory);
         },
         nullptr},
    };
    const RECT all{0, 0, 200, 150};
    const auto drawn = [&](const ShapeCase& c, POINT origin) {
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EXPECT_TRUE(SetViewportOrgEx(dc_, origin.x, origin.y, nullptr));
        c.draw(dc_);
        SetViewportOrgEx(dc_, 0, 0, nullptr);
        return picture(8, 6);
    };
    for (const ShapeCase& c : cases) {
        const std::string moved = drawn(c, {2, 1});
        // The same picture, drawn at (0, 0) and then moved: a picture row
        // is 8 characters and a newline.
        std::string expected(moved.size(), '.');
        const std::string plain = drawn(c, {0, 0});
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const std::size_t row = i / 9, column = i % 9;
            if (column == 8) expected[i] = '\n';
            if (column < 8 && row + 1 < 6 && column + 2 < 8)
                expected[(row + 1) * 9 + column + 2] = plain[i];
        }
        EXPECT_EQ(moved, expected) << c.name;
    }
    POINT previous{};
    SetViewportOrgEx(dc_, 5, 6, nullptr);
    EXPECT_TRUE(SetViewportOrgEx(dc_, 0, 0, &previous));
    EXPECT_EQ(previous.x, 5);
    EXPECT_EQ(previous.y, 6);
}

// A paint's clip stays in device pixels, and the background erase covers
// the whole update region wherever a program left the origin.
TEST_F(StudentCalls, TheOriginLeavesTheClipAndTheEraseWhereTheyWere) {
    SetViewportOrgEx(dc_, 100, 70, nullptr);
    MoveToEx(dc_, -100, -70, nullptr);
    LineTo(dc_, -90, -70);
    MoveToEx(dc_, 80, 40, nullptr);
    LineTo(dc_, 84, 40);
    // The client area is 184 x 111.
    EXPECT_EQ(pixel(window_, 0, 0), kBlack);
    EXPECT_EQ(pixel(window_, 183, 110), kBlack);
    const RECT corner{150, 80, 184, 111};
    InvalidateRect(window_, &corner, TRUE);
    PAINTSTRUCT ps{};
    BeginPaint(window_, &ps);
    EXPECT_EQ(pixel(window_, 183, 110), kWhite) << "the erase missed the update region";
    // Drawing reaches only the update region, in device pixels.
    MoveToEx(dc_, -100, 30, nullptr);
    LineTo(dc_, 100, 30);
    EXPECT_EQ(pixel(window_, 149, 100), kWhite);
    EXPECT_EQ(pixel(window_, 150, 100), kBlack);
    EndPaint(window_, &ps);
    EXPECT_EQ(pixel(window_, 0, 0), kBlack) << "outside the update region";
    InvalidateRect(window_, nullptr, TRUE);
    paint(window_);
    EXPECT_EQ(pixel(window_, 0, 0), kWhite) << "the erase missed the top-left corner";
}

TEST_F(StudentCalls, AHollowBrushFillsNothingAndDashedPensDrawSolid) {
    SelectObject(dc_, GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc_, 1, 1, 5, 4);
    HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    ASSERT_TRUE(dashed && dotted);
    HGDIOBJ old = SelectObject(dc_, dashed);
    MoveToEx(dc_, 0, 4, nullptr);
    LineTo(dc_, 6, 4);
    SelectObject(dc_, dotted);
    MoveToEx(dc_, 0, 0, nullptr);
    LineTo(dc_, 6, 0);
    SelectObject(dc_, old);
    DeleteObject(dashed);
    DeleteObject(dotted);
    EXPECT_EQ(picture(6, 5), "######\n.####.\n.#..#.\n.####.\n######\n");
    EXPECT_EQ(MessageBoxA(nullptr, "careful", "Grid", MB_OK | MB_ICONWARNING), IDOK);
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
