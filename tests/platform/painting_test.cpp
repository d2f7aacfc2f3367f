// Painting: the update region, UpdateWindow, the erase in BeginPaint and
// what DefWindowProcA fills, the window's own device context, and a
// minimised window that gets no paints.
#include <gtest/gtest.h>

#include "platform_fixture.h"

namespace platform::test {
namespace {

using Painting = PlatformTest;

// RGB packs red into the lowest byte, so this COLORREF is 0x1E140A, while a framebuffer pixel
// holds red in the highest of its three bytes, as 0x0A141E. The two constants name one colour in
// the two orders, and a fill that forgot to swap them would fail the pixel checks.
constexpr COLORREF kClassColour = RGB(10, 20, 30);
constexpr raster::Pixel kClassPixel = 0x0A141E;

// Looks through whatever has been recorded since the last received().clear(), without regard to
// order or count. A caller must therefore clear the record first, or start from
// createPaintedWindow, which leaves it empty.
bool receivedAny(UINT message) {
    for (const Received& r : received())
        if (r.message == message) return true;
    return false;
}

TEST_F(Painting, ANewWindowIsWhollyInvalidAndMarkedForErasing) {
    HWND window = createWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    // Drops what creating and showing the window sent, so that the exact comparison below sees
    // only what BeginPaint sends.
    received().clear();
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ps.hdc, dc);
    EXPECT_EQ(ps.rcPaint.left, 0);
    EXPECT_EQ(ps.rcPaint.top, 0);
    // Right and bottom are exclusive: the last pixel of the client area is (783, 560), which later
    // tests probe.
    EXPECT_EQ(ps.rcPaint.right, 784);
    EXPECT_EQ(ps.rcPaint.bottom, 561);
    ASSERT_EQ(receivedMessages(), std::vector<UINT>{WM_ERASEBKGND});
    EXPECT_EQ(received()[0].wParam, reinterpret_cast<WPARAM>(dc));
    // DefWindowProcA erased, so nothing is left for the program to erase.
    EXPECT_FALSE(ps.fErase);
    EXPECT_TRUE(EndPaint(window, &ps));
}

TEST_F(Painting, AnEraseTheProcedureLeavesUndoneIsReportedInFErase) {
    // A zero answer to WM_ERASEBKGND means the background was not erased, and BeginPaint passes
    // that on to the program in fErase.
    handler() = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_ERASEBKGND) return 0;
        return std::nullopt;
    };
    HWND window = createWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    PAINTSTRUCT ps{};
    BeginPaint(window, &ps);
    EXPECT_TRUE(ps.fErase);
    EndPaint(window, &ps);
}

// A procedure that destroys its window while erasing it: BeginPaint has
// no device context left to give, and EndPaint, which always succeeds,
// has nothing to present.
TEST_F(Painting, AWindowItsEraseDestroysGetsNoDeviceContext) {
    // The erase message is sent from inside BeginPaint, so the window disappears while that call
    // is still running, and its handle is already stale when BeginPaint goes on.
    handler() = [](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_ERASEBKGND) DestroyWindow(hwnd);
        return std::nullopt;
    };
    HWND window = createWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    PAINTSTRUCT ps{};
    EXPECT_EQ(BeginPaint(window, &ps), nullptr);
    EXPECT_TRUE(EndPaint(window, &ps));
}

TEST_F(Painting, UpdateWindowPaintsAtOnceOnlyAVisibleInvalidWindow) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each gets
        // the window as its argument.
        void (*prepare)(HWND);
        bool paints;
    };
    const Case cases[] = {
        {"shown, invalid", [](HWND w) { ShowWindow(w, SW_SHOWNORMAL); }, true},
        {"never shown", [](HWND) {}, false},
        {"shown, validated",
         [](HWND w) {
             ShowWindow(w, SW_SHOWNORMAL);
             paint(w);
         },
         false},
        {"hidden, invalid",
         [](HWND w) {
             ShowWindow(w, SW_SHOWNORMAL);
             ShowWindow(w, SW_HIDE);
             // Marked again after hiding, so that the case does not depend on what hiding itself
             // does to the update region.
             InvalidateRect(w, nullptr, TRUE);
         },
         false},
        {"minimised, invalid",
         [](HWND w) {
             ShowWindow(w, SW_SHOWNORMAL);
             ShowWindow(w, SW_MINIMIZE);
             InvalidateRect(w, nullptr, TRUE);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = createWindow();
        c.prepare(window);
        // Preparing a case sends messages of its own, and the "validated" one even paints, so the
        // record is emptied just before the call under test.
        received().clear();
        // The result is TRUE even where there is nothing to paint; only the recorded messages tell
        // the cases apart.
        EXPECT_TRUE(UpdateWindow(window));
        EXPECT_EQ(receivedMessages(), c.paints ? std::vector<UINT>{WM_PAINT} : std::vector<UINT>{});
        EXPECT_TRUE(desktop().posted.empty()) << "UpdateWindow goes past the queue";
        DestroyWindow(window);
    }
}

TEST_F(Painting, OnlyAnInvalidationMarkedForErasingErases) {
    HWND window = createPaintedWindow();
    InvalidateRect(window, nullptr, FALSE);
    PAINTSTRUCT ps = paint(window);
    // This relies on createPaintedWindow leaving the record empty, since the window's first paint
    // did erase.
    EXPECT_FALSE(receivedAny(WM_ERASEBKGND));
    EXPECT_FALSE(ps.fErase);

    // Marks accumulate until the next paint, as the rectangles do.
    const RECT first{10, 10, 20, 20};
    // The paint rectangle is the box around both: left min(10, 100) = 10, top min(10, 50) = 10,
    // right max(20, 110) = 110 and bottom max(20, 60) = 60. The FALSE given with this one must not
    // cancel the erase asked for with the first.
    const RECT second{100, 50, 110, 60};
    InvalidateRect(window, &first, TRUE);
    InvalidateRect(window, &second, FALSE);
    received().clear();
    ps = paint(window);
    EXPECT_TRUE(receivedAny(WM_ERASEBKGND));
    EXPECT_EQ(ps.rcPaint.left, 10);
    EXPECT_EQ(ps.rcPaint.top, 10);
    EXPECT_EQ(ps.rcPaint.right, 110);
    EXPECT_EQ(ps.rcPaint.bottom, 60);
}

TEST_F(Painting, InvalidRectanglesAreClippedToTheClientArea) {
    HWND window = createPaintedWindow();
    // Shares no pixel with the 784 x 561 client area, so the call succeeds and yet leaves no paint
    // pending.
    const RECT outside{900, 900, 1000, 1000};
    EXPECT_TRUE(InvalidateRect(window, &outside, TRUE));
    EXPECT_FALSE(paintPending(windowOf(window)));
    // Cut on three sides to {0, 0, 784, 20}; only the bottom edge lies within the client area and
    // stays as given.
    const RECT overlapping{-50, -50, 5000, 20};
    InvalidateRect(window, &overlapping, TRUE);
    const PAINTSTRUCT ps = paint(window);
    EXPECT_EQ(ps.rcPaint.left, 0);
    EXPECT_EQ(ps.rcPaint.top, 0);
    EXPECT_EQ(ps.rcPaint.right, 784);
    EXPECT_EQ(ps.rcPaint.bottom, 20);
}

TEST_F(Painting, TheDefaultEraseFillsTheUpdateRegionWithTheClassBrush) {
    registerClass("Coloured", CreateSolidBrush(kClassColour));
    HWND window = createWindow(800, 600, "Coloured");
    ShowWindow(window, SW_SHOWNORMAL);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    EndPaint(window, &ps);
    EXPECT_EQ(pixel(window, 0, 0), kClassPixel);
    EXPECT_EQ(pixel(window, 783, 560), kClassPixel);

    // Black all over, then erase one rectangle with a red brush selected:
    // the erase takes the class brush whatever brush is selected.
    const RECT whole{0, 0, 784, 561};
    // The device context is still usable after EndPaint, and no longer clipped, so this covers
    // every pixel. Drawing does not add to the update region, so the next erase touches only the
    // part invalidated below.
    FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dc, red);
    const RECT part{10, 20, 30, 40};
    InvalidateRect(window, &part, TRUE);
    paint(window);
    struct Probe {
        int x, y;
        raster::Pixel expected;
    };
    // The first two probes are opposite corners of the part, (29, 39) being the last pixel inside
    // its exclusive edges. The others lie one pixel beyond an edge, two for each side, and must
    // still be black.
    const Probe probes[] = {
        {10, 20, kClassPixel}, {29, 39, kClassPixel}, {9, 20, 0},  {10, 19, 0},
        {30, 20, 0},           {10, 40, 0},           {29, 40, 0}, {30, 39, 0},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pixel(window, p.x, p.y), p.expected) << "(" << p.x << ", " << p.y << ")";
}

// The drawing of a paint reaches only the update region, whatever it covers;
// the window's device context is not clipped outside the paint.
TEST_F(Painting, APaintDrawsOnlyIntoTheUpdateRegion) {
    HWND window = createPaintedWindow();
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT whole{0, 0, 784, 561};
    const RECT part{10, 20, 30, 40};
    // No erase is asked for, so any pixel that changes was changed by the fill or the line.
    InvalidateRect(window, &part, FALSE);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    FillRect(dc, &whole, black);
    // The line crosses the part at y = 30 and runs on to both sides of the client area. The probe
    // at (500, 30) catches a line that is not clipped, and the one at (0, 0) a fill that is not.
    MoveToEx(dc, 0, 30, nullptr);
    LineTo(dc, 784, 30);
    EndPaint(window, &ps);
    struct Probe {
        int x, y;
        raster::Pixel expected;
    };
    const Probe probes[] = {
        {10, 20, 0},        {29, 39, 0},        {9, 20, 0xFFFFFF},   {10, 19, 0xFFFFFF},
        {30, 39, 0xFFFFFF}, {29, 40, 0xFFFFFF}, {500, 30, 0xFFFFFF}, {0, 0, 0xFFFFFF},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pixel(window, p.x, p.y), p.expected) << "(" << p.x << ", " << p.y << ")";

    // A paint with nothing invalid draws nothing.
    BeginPaint(window, &ps);
    // The paint before emptied the update region, so between this BeginPaint and EndPaint the clip
    // lets no pixel through.
    FillRect(dc, &whole, black);
    EndPaint(window, &ps);
    EXPECT_EQ(pixel(window, 0, 0), 0xFFFFFFu);

    // The same fill through the same device context now reaches the corner, because EndPaint has
    // lifted the clip.
    FillRect(dc, &whole, black);
    EXPECT_EQ(pixel(window, 0, 0), 0u);
}

// Lines at every slope, a wide pen and a filled curved path, all crossing
// the edges of the update region: a paint of part of the client area is the
// paint of the whole cut to that part, pixel for pixel, and leaves every
// pixel outside it as it was.
TEST_F(Painting, APartialPaintIsTheWholePaintCutToTheUpdateRegion) {
    HWND window = createPaintedWindow();
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 92, 0));
    HBRUSH green = CreateSolidBrush(RGB(0, 184, 0));
    const auto draw = [&](HDC dc) {
        for (int end = 0; end <= 560; end += 35) {
            MoveToEx(dc, 392, 280, nullptr);
            LineTo(dc, end * 783 / 560, 560 - end);
            LineTo(dc, 783 - end * 783 / 560, end);
        }
        // Seven points make two cubic curves: a start, then two control points and an end for
        // each, 1 + 2 * 3. Both curves begin and end at (392, 280), so the path encloses an area
        // to fill.
        const POINT petal[] = {{392, 280}, {100, 40},  {700, 30}, {392, 280},
                               {650, 500}, {120, 540}, {392, 280}};
        HGDIOBJ oldPen = SelectObject(dc, wide);
        HGDIOBJ oldBrush = SelectObject(dc, green);
        // Between BeginPath and EndPath the curves are recorded, not drawn; StrokeAndFillPath then
        // fills them with the selected brush and outlines them with the selected pen.
        BeginPath(dc);
        PolyBezier(dc, petal, 7);
        EndPath(dc);
        StrokeAndFillPath(dc);
        // The window keeps its selections from one paint to the next. Without this, the lines of
        // the second run would be drawn with the wide pen, and the pen and brush would still be
        // selected when they are deleted.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    };
    // Makes two paints: one covers the whole client area with grey, the next erases and draws with
    // only the given part invalid, a null part meaning everything. The grey that remains marks the
    // pixels the second paint did not touch.
    const auto paintWith = [&](const RECT* part) {
        const RECT whole{0, 0, 784, 561};
        InvalidateRect(window, nullptr, FALSE);
        PAINTSTRUCT ps{};
        FillRect(BeginPaint(window, &ps), &whole, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        EndPaint(window, &ps);
        InvalidateRect(window, part, TRUE);
        draw(BeginPaint(window, &ps));
        EndPaint(window, &ps);
        const raster::Canvas canvas = windowOf(window).framebuffer.canvas();
        std::vector<raster::Pixel> pixels;
        for (int y = 0; y < canvas.height; ++y)
            pixels.insert(pixels.end(), canvas.row(y), canvas.row(y) + canvas.width);
        return pixels;
    };
    const std::vector<raster::Pixel> whole = paintWith(nullptr);
    // The point (392, 280), where the lines and curves start, lies inside, so they leave the part
    // across its edges and the clipping there is put to the test.
    const RECT part{150, 90, 451, 333};
    const std::vector<raster::Pixel> cut = paintWith(&part);
    ASSERT_EQ(cut.size(), whole.size());

    int outsideChanged = 0, insideDiffering = 0;
    for (int y = 0; y < 561; ++y)
        for (int x = 0; x < 784; ++x) {
            // Pixels were gathered row by row, so (150, 90) is at 90 * 784 + 150 = 70710.
            const std::size_t i = static_cast<std::size_t>(y) * 784 + x;
            const bool inside =
                x >= part.left && x < part.right && y >= part.top && y < part.bottom;
            // Outside the part the comparison is with the grey of the first paint, not with the
            // whole paint, which was erased and drawn over there.
            if (!inside && cut[i] != 0x808080) ++outsideChanged;
            if (inside && cut[i] != whole[i]) ++insideDiffering;
        }
    EXPECT_EQ(outsideChanged, 0);
    EXPECT_EQ(insideDiffering, 0);
    DeleteObject(wide);
    DeleteObject(green);
}

TEST_F(Painting, AHollowClassBrushErasesNothing) {
    // A null brush paints nothing, so the black put down before the erase must still be there
    // after it.
    registerClass("Hollow", static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    HWND window = createWindow(800, 600, "Hollow");
    blackenThenErase(window);
    EXPECT_EQ(pixel(window, 100, 100), 0u);
}

TEST_F(Painting, TheWindowKeepsOneDeviceContextWithItsSelections) {
    HWND window = createWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));

    PAINTSTRUCT ps{};
    HDC first = BeginPaint(window, &ps);
    SelectObject(first, pen);
    SelectObject(first, brush);
    MoveToEx(first, 5, 6, nullptr);
    SetPolyFillMode(first, WINDING);
    EndPaint(window, &ps);

    InvalidateRect(window, nullptr, TRUE);
    HDC second = BeginPaint(window, &ps);
    EXPECT_EQ(second, first);
    POINT position{};
    // MoveToEx hands back the position it replaces, which is how the one set during the first
    // paint is read.
    MoveToEx(second, 0, 0, &position);
    EXPECT_EQ(position.x, 5);
    EXPECT_EQ(position.y, 6);
    EXPECT_EQ(GetPolyFillMode(second), WINDING);
    // SelectObject returns the object it replaces, so this checks that the pen survived EndPaint
    // and also deselects it, ready to be deleted; the next line does the same for the brush.
    EXPECT_EQ(SelectObject(second, GetStockObject(BLACK_PEN)), static_cast<HGDIOBJ>(pen));
    EXPECT_EQ(SelectObject(second, GetStockObject(WHITE_BRUSH)), static_cast<HGDIOBJ>(brush));
    EndPaint(window, &ps);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(Painting, AMinimisedWindowGetsNoPaintsButItsTimersGoOn) {
    HWND window = createPaintedWindow();
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_EQ(receivedMessages(), std::vector<UINT>{WM_SIZE});
    EXPECT_EQ(received()[0].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    EXPECT_EQ(received()[0].lParam, 0);
    // Starts at -1 so that the zeros checked below must have been written by GetClientRect.
    RECT rect{-1, -1, -1, -1};
    GetClientRect(window, &rect);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);

    // Paints are handed out before timers, so had this left a paint pending, the first message
    // below would be WM_PAINT.
    InvalidateRect(window, nullptr, TRUE);
    SetTimer(window, 1, 10, nullptr);
    MSG msg{};
    for (int tick = 0; tick < 3; ++tick) {
        ASSERT_EQ(getMessage(msg), TRUE);
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    }

    // Restored, the whole client area is invalid and erased.
    received().clear();
    ShowWindow(window, SW_RESTORE);
    ASSERT_EQ(receivedMessages(), std::vector<UINT>{WM_SIZE});
    // The new client size is packed into the long parameter, width in the low word and height in
    // the high word.
    EXPECT_EQ(received()[0].lParam, MAKELPARAM(784, 561));
    // The timer is still set, yet the paint comes first. Nothing here invalidates the window after
    // the restore, so restoring it did.
    ASSERT_EQ(getMessage(msg), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    received().clear();
    const PAINTSTRUCT ps = paint(window);
    EXPECT_TRUE(receivedAny(WM_ERASEBKGND));
    EXPECT_EQ(ps.rcPaint.right, 784);
    EXPECT_EQ(ps.rcPaint.bottom, 561);
}

// Minimising leaves the update region within the 0 x 0 client area, so a
// paint of a minimised window is given no rectangle outside it.
TEST_F(Painting, AMinimisedWindowsUpdateRegionLiesInItsClientArea) {
    HWND window = createPaintedWindow();
    // Invalidated before minimising, so that the region is at full size when the client area
    // shrinks under it.
    InvalidateRect(window, nullptr, TRUE);
    ShowWindow(window, SW_MINIMIZE);
    const PAINTSTRUCT ps = paint(window);
    EXPECT_EQ(ps.rcPaint.right, 0);
    EXPECT_EQ(ps.rcPaint.bottom, 0);
}

TEST_F(Painting, DefWindowProcValidatesOnWmPaint) {
    HWND window = createWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    MSG msg{};
    ASSERT_EQ(getMessage(msg), TRUE);
    ASSERT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    // No handler is set, so the message falls through to the default procedure, which must
    // validate; otherwise the same WM_PAINT would be handed out again and again.
    DispatchMessageA(&msg);
    EXPECT_FALSE(paintPending(windowOf(window)));
}

// A failing BeginPaint still empties the region; otherwise WM_PAINT would
// come for ever to a program that cannot paint.
TEST_F(Painting, AFailingBeginPaintStillValidates) {
    HWND window = createWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    // Set only after the window is created and shown, so that the region is invalid when the call
    // fails.
    failingOperations().set(static_cast<std::size_t>(Operation::BeginPaint));
    PAINTSTRUCT ps{};
    EXPECT_EQ(BeginPaint(window, &ps), nullptr);
    EXPECT_FALSE(paintPending(windowOf(window)));
}

TEST_F(Painting, FillRectRefusesWhatIsNotABrushOrADeviceContext) {
    HWND window = createWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    const RECT rect{0, 0, 10, 10};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(FillRect(dc, &rect, reinterpret_cast<HBRUSH>(0x12345)), 0);
    // A stock pen is a real object, but of the wrong kind: the handle has to be checked for being
    // a brush, not merely for existing.
    EXPECT_EQ(FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_PEN))), 0);
    EXPECT_EQ(FillRect(dc, nullptr, black), 0);
    EXPECT_EQ(FillRect(reinterpret_cast<HDC>(0x12345), &rect, black), 0);
    // The pixel is still the white of the erase, so none of the refused calls drew before
    // returning 0.
    EXPECT_EQ(pixel(window, 0, 0), 0xFFFFFFu);
    EXPECT_NE(FillRect(dc, &rect, black), 0);
    EXPECT_EQ(pixel(window, 9, 9), 0u);
    // The right edge is exclusive: x = 9 is the last column filled and x = 10 stays white.
    EXPECT_EQ(pixel(window, 10, 9), 0xFFFFFFu);
    EndPaint(window, &ps);
}

}  // namespace
}  // namespace platform::test
