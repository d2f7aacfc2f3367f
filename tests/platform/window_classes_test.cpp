// Window classes: registration and its refusals, unregistration while a
// window of the class exists, and who frees the background brush.
#include <gtest/gtest.h>

#include "gdi32/gdi_state.h"
#include "platform_fixture.h"

namespace platform::test {
namespace {

using WindowClasses = PlatformTest;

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
    const ATOM a = RegisterClassA(&first);
    const ATOM b = RegisterClassA(&second);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
}

TEST_F(WindowClasses, RegistrationRefusesTakenOrMissingNames) {
    const WNDCLASSA original = description("Taken");
    ASSERT_NE(RegisterClassA(&original), 0);
    struct Case {
        const char* name;
        WNDCLASSA description;
    };
    WNDCLASSA withoutProcedure = description("NoProcedure");
    withoutProcedure.lpfnWndProc = nullptr;
    const Case cases[] = {
        {"the same name", description("Taken")}, {"the name in other case", description("tAKEN")},
        {"a null name", description(nullptr)},   {"an empty name", description("")},
        {"no procedure", withoutProcedure},
    };
    for (const Case& c : cases) EXPECT_EQ(RegisterClassA(&c.description), 0) << c.name;
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    EXPECT_EQ(desktop().classes.size(), 1u);
}

TEST_F(WindowClasses, UnregisteringFailsWhileAWindowOfTheClassExists) {
    registerClass();
    HWND window = createWindow();
    EXPECT_FALSE(UnregisterClassA(kClassName, nullptr));
    EXPECT_NE(createWindow(), nullptr) << "the class must still be there";

    DestroyWindow(window);
    EXPECT_FALSE(UnregisterClassA(kClassName, nullptr)) << "the second window is still alive";
    DestroyWindow(desktop().windows.back()->handle);
    EXPECT_TRUE(UnregisterClassA("PLATFORMTESTCLASS", nullptr));
    EXPECT_EQ(
        CreateWindowExA(0, kClassName, "", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_FALSE(UnregisterClassA(kClassName, nullptr));
    EXPECT_FALSE(UnregisterClassA(nullptr, nullptr));
    // The name is free again.
    EXPECT_NE(registerClass(), 0);
}

TEST_F(WindowClasses, UnregisteringFreesACreatedBackgroundBrush) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    WNDCLASSA c = description("Brushed");
    c.hbrBackground = brush;
    ASSERT_NE(RegisterClassA(&c), 0);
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
    const std::size_t live = gdi::liveObjectCount();
    ASSERT_TRUE(UnregisterClassA("Stock", nullptr));
    EXPECT_EQ(gdi::liveObjectCount(), live);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);

    // Erasing with it still paints white.
    registerClass("StockAgain", static_cast<HBRUSH>(white));
    HWND window = createWindow(800, 600, "StockAgain");
    blackenThenErase(window);
    EXPECT_EQ(pixel(window, 392, 280), 0xFFFFFFu);
}

}  // namespace
}  // namespace platform::test
