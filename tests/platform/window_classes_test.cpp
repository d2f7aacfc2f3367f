// Window classes: registration and its refusals, unregistration while a
// window of the class exists, classes named by their atoms, and who frees
// the background brush.
#include <gtest/gtest.h>

#include "gdi32/gdi_state.h"
#include "platform_fixture.h"

namespace platform::test {
namespace {

using WindowClasses = PlatformTest;

// Fields not set here stay zero. The name is stored as a bare pointer and never read, so it may be
// null or an atom in a pointer's place, and a real text must outlive the description. The stock
// brush leaves nothing to delete.
WNDCLASSA description(const char* name) {
    WNDCLASSA c{};
    c.lpfnWndProc = recordingProcedure;
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    c.lpszClassName = name;
    return c;
}

TEST_F(WindowClasses, RegistrationGivesDistinctNonzeroAtoms) {
    const WNDCLASSA first = description("First");
    const WNDCLASSA second = description("Second");
    // Zero means failure, so it can never serve as an atom.
    const ATOM a = RegisterClassA(&first);
    const ATOM b = RegisterClassA(&second);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
}

TEST_F(WindowClasses, RegistrationRefusesTakenOrMissingNames) {
    const WNDCLASSA original = description("Taken");
    const ATOM taken = RegisterClassA(&original);
    // Without this first class the refusals below would prove nothing.
    ASSERT_NE(taken, 0);
    struct Case {
        const char* name;
        WNDCLASSA description;
    };
    WNDCLASSA withoutProcedure = description("NoProcedure");
    withoutProcedure.lpfnWndProc = nullptr;
    // Each entry spoils an acceptable description in one way. Names are compared without regard to
    // case, so tAKEN collides with Taken. Since one class is registered, the atom after its own
    // belongs to none.
    const Case cases[] = {
        {"the same name", description("Taken")},
        {"the name in other case", description("tAKEN")},
        {"a null name", description(nullptr)},
        {"an empty name", description("")},
        {"no procedure", withoutProcedure},
        // An atom in the name's place names a class that exists, or none.
        {"the class's atom", description(MAKEINTRESOURCEA(taken))},
        {"an atom of no class", description(MAKEINTRESOURCEA(taken + 1))},
    };
    for (const Case& c : cases) EXPECT_EQ(RegisterClassA(&c.description), 0) << c.name;
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    // Only the original is listed: a refused registration leaves nothing behind.
    EXPECT_EQ(desktop().classes.size(), 1u);
}

TEST_F(WindowClasses, UnregisteringFailsWhileAWindowOfTheClassExists) {
    registerClass();
    HWND window = createWindow();
    EXPECT_FALSE(UnregisterClassA(kClassName, nullptr));
    // This makes the second window, whose handle is not kept.
    EXPECT_NE(createWindow(), nullptr) << "the class must still be there";

    DestroyWindow(window);
    EXPECT_FALSE(UnregisterClassA(kClassName, nullptr)) << "the second window is still alive";
    // With the first window destroyed, the last in the desktop's list is that second one. Once it
    // is gone too, the class can go.
    DestroyWindow(desktop().windows.back()->handle);
    // Unregistering finds the class whatever the case of its name. After that neither creating a
    // window nor unregistering again may succeed.
    EXPECT_TRUE(UnregisterClassA("PLATFORMTESTCLASS", nullptr));
    EXPECT_EQ(
        CreateWindowExA(0, kClassName, "", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_FALSE(UnregisterClassA(kClassName, nullptr));
    EXPECT_FALSE(UnregisterClassA(nullptr, nullptr));
    // The name is free again.
    EXPECT_NE(registerClass(), 0);
}

// Where a class is named, its atom may stand in for its name
// (MAKEINTATOM), as the W forms pass it on.
TEST_F(WindowClasses, AClassAtomNamesItsClass) {
    const ATOM atom = registerClass();
    HWND window = CreateWindowExA(0, MAKEINTRESOURCEA(atom), "", 0, 0, 0, 800, 600, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The window holds the registered name, not the number it was created with.
    EXPECT_EQ(windowOf(window).className, kClassName);
    EXPECT_EQ(CreateWindowExW(0, MAKEINTRESOURCEW(atom + 1), u"", 0, 0, 0, 800, 600, nullptr,
                              nullptr, nullptr, nullptr),
              nullptr);
    // The refusal while a window exists must hold for an atom passed through the W form as well.
    EXPECT_FALSE(UnregisterClassW(MAKEINTRESOURCEW(atom), nullptr)) << "its window exists";
    DestroyWindow(window);
    EXPECT_FALSE(UnregisterClassA(MAKEINTRESOURCEA(atom + 1), nullptr));
    EXPECT_TRUE(UnregisterClassA(MAKEINTRESOURCEA(atom), nullptr));
    EXPECT_TRUE(desktop().classes.empty());
}

TEST_F(WindowClasses, UnregisteringFreesACreatedBackgroundBrush) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    WNDCLASSA c = description("Brushed");
    c.hbrBackground = brush;
    ASSERT_NE(RegisterClassA(&c), 0);
    // Counted after registration, so that the difference of one is the brush alone. Registering
    // hands the brush to the class: unregistering frees it, its handle then finds nothing, and a
    // later DeleteObject fails.
    const std::size_t live = gdi::liveObjectCount();
    ASSERT_TRUE(UnregisterClassA("Brushed", nullptr));
    EXPECT_EQ(gdi::liveObjectCount(), live - 1);
    EXPECT_EQ(gdi::findBrush(brush), nullptr);
    EXPECT_FALSE(DeleteObject(brush)) << "it is gone already";
}

TEST_F(WindowClasses, UnregisteringLeavesAStockBackgroundBrushUsable) {
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    const WNDCLASSA c = description("Stock");
    ASSERT_NE(RegisterClassA(&c), 0);
    // Unlike a created brush, a stock one is shared, so the count must not change and the same
    // handle must still be given out.
    const std::size_t live = gdi::liveObjectCount();
    ASSERT_TRUE(UnregisterClassA("Stock", nullptr));
    EXPECT_EQ(gdi::liveObjectCount(), live);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);

    // Erasing with it still paints white.
    registerClass("StockAgain", static_cast<HBRUSH>(white));
    HWND window = createWindow(800, 600, "StockAgain");
    // The window is blackened first, so a white pixel can only come from erasing with the brush.
    blackenThenErase(window);
    EXPECT_EQ(pixel(window, 392, 280), 0xFFFFFFu);
}

}  // namespace
}  // namespace platform::test
