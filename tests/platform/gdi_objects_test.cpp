// Drawing objects: stock objects, creating and deleting pens and brushes,
// selection into a device context, and deletion of what is still selected
// or was never an object at all.
#include <gtest/gtest.h>

#include "core/handles.h"
#include "gdi32/gdi_state.h"
#include "platform_fixture.h"

namespace platform::test {
namespace {

class GdiObjects : public PlatformTest {
  protected:
    // Drawing starts on the white of a new window that is shown and painted.
    HDC windowDc() {
        // Each call makes another window and window_ keeps the latest, so a test that calls this
        // twice can reach the first window through its context but not through window_.
        window_ = createPaintedWindow();
        return windowOf(window_).dc;
    }

    HWND window_ = nullptr;
};

// Handles that name no object: garbage, the all-ones value, other kinds of
// handle, and a pen's index under the brush kind.
std::vector<std::pair<const char*, HGDIOBJ>> notObjects() {
    // The last entry has an index that is in use, but under the wrong kind. A lookup that went by
    // the index alone would find the black pen and treat it as a brush.
    return {
        {"0x12345", reinterpret_cast<HGDIOBJ>(0x12345)},
        {"-1", reinterpret_cast<HGDIOBJ>(-1)},
        {"an index past the table", makeHandle<HGDIOBJ>(HandleKind::Brush, 0xFFFFF)},
        {"index 0", makeHandle<HGDIOBJ>(HandleKind::Pen, 0)},
        {"a window handle", makeHandle<HGDIOBJ>(HandleKind::Window, 1)},
        {"the black pen's index as a brush",
         makeHandle<HGDIOBJ>(HandleKind::Brush, handleIndex(GetStockObject(BLACK_PEN)))},
    };
}

TEST_F(GdiObjects, StockObjectsKeepTheirHandles) {
    std::vector<HGDIOBJ> seen;
    // Relies on the stock numbers running without a gap from WHITE_BRUSH, 0, to NULL_PEN, 8.
    for (int i = WHITE_BRUSH; i <= NULL_PEN; ++i) {
        HGDIOBJ object = GetStockObject(i);
        ASSERT_NE(object, nullptr) << i;
        EXPECT_EQ(GetStockObject(i), object) << i;
        // Two stock numbers must not share a handle, even where their objects might draw alike.
        for (HGDIOBJ other : seen) EXPECT_NE(object, other) << i;
        seen.push_back(object);
    }
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(NULL_PEN + 1), nullptr);
}

TEST_F(GdiObjects, CreatedObjectsLiveUntilDeleted) {
    // Counts are compared with this starting value, so the test doesn't depend on what is already
    // alive.
    const std::size_t before = gdi::liveObjectCount();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(4, 5, 6));
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(gdi::liveObjectCount(), before + 2);
    ASSERT_NE(gdi::findBrush(brush), nullptr);
    EXPECT_EQ(gdi::findBrush(brush)->colour, RGB(1, 2, 3));
    ASSERT_NE(gdi::findPen(pen), nullptr);
    EXPECT_EQ(gdi::findPen(pen)->width, 3);

    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(gdi::liveObjectCount(), before);
    // The handle is stale by now. The count below must not drop a second time.
    EXPECT_FALSE(DeleteObject(brush)) << "a second deletion";
    EXPECT_EQ(gdi::liveObjectCount(), before);
}

TEST_F(GdiObjects, CreatePenRefusesUnknownStyles) {
    const std::size_t before = gdi::liveObjectCount();
    // One below and one above the range of styles accepted; the count shows that a refusal leaves
    // no object behind.
    EXPECT_EQ(CreatePen(-1, 1, 0), nullptr);
    EXPECT_EQ(CreatePen(PS_NULL + 1, 1, 0), nullptr);
    EXPECT_EQ(gdi::liveObjectCount(), before);
}

TEST_F(GdiObjects, SelectObjectReturnsThePreviousObjectOfTheSameKind) {
    HDC dc = windowDc();
    HPEN firstPen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN secondPen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    // A new context starts with the black pen and the white brush, which are what the first
    // selection of each kind gives back.
    EXPECT_EQ(SelectObject(dc, firstPen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    // The brush selected in between doesn't matter: pens and brushes are kept apart, so this
    // returns the first pen and not the brush.
    EXPECT_EQ(SelectObject(dc, secondPen), static_cast<HGDIOBJ>(firstPen));
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), static_cast<HGDIOBJ>(brush));
    EXPECT_EQ(SelectObject(dc, firstPen), static_cast<HGDIOBJ>(secondPen));
}

TEST_F(GdiObjects, SelectObjectRefusesWhatIsNotALiveObject) {
    HDC dc = windowDc();
    HBRUSH deleted = CreateSolidBrush(0);
    DeleteObject(deleted);
    // The deleted brush is added to the handles that were never objects, since its handle was once
    // good and has to be refused all the same.
    auto cases = notObjects();
    cases.emplace_back("a deleted brush", deleted);
    cases.emplace_back("NULL", nullptr);
    for (const auto& [name, object] : cases) EXPECT_EQ(SelectObject(dc, object), nullptr) << name;
    // The refusals left the selections as they were.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
    // Selecting the default again returns that default, which shows no refused handle had taken
    // its place.
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), GetStockObject(WHITE_BRUSH));
    // The object is good here and the context is not.
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(0x12345), GetStockObject(BLACK_PEN)), nullptr);
}

TEST_F(GdiObjects, DeletingASelectedObjectFailsAndLeavesItUsable) {
    HDC dc = windowDc();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(dc, pen);
    // Taken after the pen was created, so it includes the pen: the refused deletion must leave it
    // unchanged and the later one lower it by one.
    const std::size_t live = gdi::liveObjectCount();
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(gdi::liveObjectCount(), live);

    MoveToEx(dc, 0, 5, nullptr);
    EXPECT_TRUE(LineTo(dc, 10, 5));
    // A COLORREF has red in its low byte, a pixel of the framebuffer in its third: RGB(255, 0, 0)
    // is 0x0000FF as a COLORREF and 0xFF0000 here. The red shows that the pen still draws after
    // the refused deletion.
    EXPECT_EQ(pixel(window_, 3, 5), 0xFF0000u);

    // Selecting another pen returns this one, so it was still selected, and releases it for the
    // deletion that follows.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), static_cast<HGDIOBJ>(pen));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(gdi::liveObjectCount(), live - 1);
}

TEST_F(GdiObjects, AnObjectSelectedIntoTwoContextsStaysUntilBothLetGo) {
    HDC first = windowDc();
    HDC second = windowDc();
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    SelectObject(first, brush);
    SelectObject(second, brush);
    // One of the two selections is gone, but the other must still block the deletion. A plain
    // selected flag, cleared by the first release, would let the brush go too early.
    SelectObject(first, GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(second, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));
}

// A window that deletes its pen while the pen is selected, as programs do on
// their way out, leaves it to the process; once the window is gone it can
// be deleted after all.
TEST_F(GdiObjects, AnObjectWhoseContextIsGoneCanBeDeleted) {
    HDC dc = windowDc();
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 1, 1));
    SelectObject(dc, pen);
    EXPECT_FALSE(DeleteObject(pen));
    // Destroying the window ends its context and with it the pen's selection, without any
    // SelectObject call to release it.
    DestroyWindow(window_);
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr) << "the context is gone";
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(GdiObjects, DeletingAStockObjectSucceedsAndHarmsNothing) {
    HDC dc = windowDc();
    const std::size_t live = gdi::liveObjectCount();
    // Success is reported though nothing is removed, as the unchanged count and the lookup below
    // confirm. The black pen and the white brush are also selected in dc at this point, which must
    // not turn the answer into a failure.
    for (int i = WHITE_BRUSH; i <= NULL_PEN; ++i) EXPECT_TRUE(DeleteObject(GetStockObject(i))) << i;
    EXPECT_EQ(gdi::liveObjectCount(), live);
    EXPECT_EQ(gdi::findPen(GetStockObject(BLACK_PEN))->colour, RGB(0, 0, 0));
    MoveToEx(dc, 0, 7, nullptr);
    LineTo(dc, 10, 7);
    // The window starts white, so 0 means that the black pen really drew the line.
    EXPECT_EQ(pixel(window_, 5, 7), 0u);
}

TEST_F(GdiObjects, DeletingWhatIsNotAnObjectFailsHarmlessly) {
    const std::size_t live = gdi::liveObjectCount();
    auto cases = notObjects();
    cases.emplace_back("NULL", nullptr);
    // Among these is the black pen's index under the brush kind, which must fail as no object
    // rather than succeed as a stock one.
    for (const auto& [name, object] : cases) EXPECT_FALSE(DeleteObject(object)) << name;
    EXPECT_EQ(gdi::liveObjectCount(), live);
    // The black pen must still be found after its index was tried under the wrong kind.
    EXPECT_NE(gdi::findPen(GetStockObject(BLACK_PEN)), nullptr);
}

}  // namespace
}  // namespace platform::test
