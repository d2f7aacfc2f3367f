// Windows: the creation messages and failed creations, the client area the
// outer size gives, destruction, and the show states.
#include <gtest/gtest.h>

#include <cstring>

#include "platform_fixture.h"

namespace platform::test {
namespace {

using Windows = PlatformTest;

TEST_F(Windows, CreationSendsItsFourMessagesInOrderBeforeReturning) {
    registerClass();
    int tag = 0;
    // The record lives only while the message is handled.
    CREATESTRUCTA create{};
    // Returning nullopt leaves the message to the usual handling, so the handler watches creation
    // without changing it. The copy holds pointers, not text: what lpszName points to has to
    // outlive the message.
    handler() = [&create](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_CREATE) create = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
        return std::nullopt;
    };
    HWND window = CreateWindowExA(0, kClassName, "Caption", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 800, 600, nullptr, nullptr, nullptr, &tag);
    ASSERT_NE(window, nullptr);
    const std::vector<UINT> expected = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE};
    EXPECT_EQ(receivedMessages(), expected);
    for (const Received& r : received()) EXPECT_EQ(r.window, window);
    // Only the address of tag matters: the creation parameter must arrive as the same pointer.
    EXPECT_EQ(create.lpCreateParams, &tag);
    EXPECT_STREQ(create.lpszName, "Caption");
    EXPECT_EQ(create.cx, 800);
    EXPECT_EQ(create.cy, 600);
}

TEST_F(Windows, AVisibleStyleShowsTheWindowAfterCreation) {
    registerClass();
    HWND window = CreateWindowExA(0, kClassName, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                                  600, nullptr, nullptr, nullptr, nullptr);
    // WS_VISIBLE adds WM_SHOWWINDOW and WM_SIZE, and they come after WM_CREATE, so the procedure
    // has finished its own setup by then.
    const std::vector<UINT> expected = {WM_GETMINMAXINFO, WM_NCCREATE,   WM_NCCALCSIZE,
                                        WM_CREATE,        WM_SHOWWINDOW, WM_SIZE};
    EXPECT_EQ(receivedMessages(), expected);
    EXPECT_TRUE(windowOf(window).visible);
}

// One way to refuse a creation: the answer given to refusingMessage, and every message the window
// should get from start to end.
struct RefusedCreation {
    const char* name;
    UINT refusingMessage;
    LRESULT answer;
    std::vector<UINT> expected;
};

// A procedure that destroys its own window during creation gets nothing
// after WM_NCDESTROY, and the creation fails.
TEST_F(Windows, AWindowDestroyedWhileBeingCreatedGetsNoMoreAndIsNull) {
    struct Case {
        const char* name;
        UINT destroyingMessage;
        std::vector<UINT> expected;
        // Only the last case needs a visible style; the others fall back to this one.
        DWORD style = WS_OVERLAPPEDWINDOW;
    };
    // The later the window is destroyed, the more creation messages come before the WM_DESTROY and
    // WM_NCDESTROY pair. Destroyed in WM_GETMINMAXINFO, for example, it never sees WM_NCCREATE.
    const Case cases[] = {
        {"in WM_GETMINMAXINFO", WM_GETMINMAXINFO, {WM_GETMINMAXINFO, WM_DESTROY, WM_NCDESTROY}},
        {"in WM_NCCREATE", WM_NCCREATE, {WM_GETMINMAXINFO, WM_NCCREATE, WM_DESTROY, WM_NCDESTROY}},
        {"in WM_CREATE",
         WM_CREATE,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
        // Shown by its style, still inside CreateWindowExA: no WM_SIZE follows.
        {"in WM_SHOWWINDOW",
         WM_SHOWWINDOW,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SHOWWINDOW, WM_DESTROY,
          WM_NCDESTROY},
         WS_OVERLAPPEDWINDOW | WS_VISIBLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass registers the class again because the previous one ended by unregistering it.
        registerClass();
        received().clear();
        handler() = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == c.destroyingMessage) {
                DestroyWindow(window);
                // These are the answers that let creation go on: TRUE for WM_NCCREATE and 0, not
                // -1, for WM_CREATE. The null result must therefore come from the destruction and
                // not from a refusal.
                return message == WM_NCCREATE ? TRUE : 0;
            }
            return std::nullopt;
        };
        EXPECT_EQ(CreateWindowExA(0, kClassName, "Test", c.style, CW_USEDEFAULT, CW_USEDEFAULT, 800,
                                  600, nullptr, nullptr, nullptr, nullptr),
                  nullptr);
        EXPECT_EQ(receivedMessages(), c.expected);
        // The handler refers to this pass's case, so it is dropped before the pass ends.
        handler() = nullptr;
        EXPECT_EQ(mainWindow(), nullptr);
        // A class with a living window cannot be unregistered, so success here shows that nothing
        // of the window is left.
        EXPECT_TRUE(UnregisterClassA(kClassName, nullptr));
    }
}

TEST_F(Windows, ARefusingProcedureGetsNullAndItsWindowIsGone) {
    // The two refusals end differently. FALSE from WM_NCCREATE brings only WM_NCDESTROY, while -1
    // from WM_CREATE brings WM_DESTROY first.
    const RefusedCreation cases[] = {
        {"WM_NCCREATE FALSE", WM_NCCREATE, FALSE, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCDESTROY}},
        {"WM_CREATE -1",
         WM_CREATE,
         -1,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const RefusedCreation& c : cases) {
        SCOPED_TRACE(c.name);
        registerClass();
        received().clear();
        handler() = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == c.refusingMessage) return c.answer;
            return std::nullopt;
        };
        EXPECT_EQ(createWindow(), nullptr);
        EXPECT_EQ(receivedMessages(), c.expected);
        handler() = nullptr;
        // No window of the class is left over to keep it registered.
        EXPECT_EQ(mainWindow(), nullptr);
        EXPECT_TRUE(UnregisterClassA(kClassName, nullptr));
        // Creation returned null, so the handle is taken from the first recorded message. It must
        // already be refused.
        EXPECT_FALSE(DestroyWindow(received().front().window));
    }
}

TEST_F(Windows, OnlyMinusOneFromWmCreateRefuses) {
    // 0 is the usual answer; 1 and -2 lie on either side of it and show that neither a nonzero nor
    // a negative value is enough to refuse.
    for (LRESULT answer : {LRESULT{0}, LRESULT{1}, LRESULT{-2}}) {
        handler() = [answer](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_CREATE) return answer;
            return std::nullopt;
        };
        EXPECT_NE(createWindow(), nullptr) << "WM_CREATE answered " << answer;
    }
}

TEST_F(Windows, AnUnknownOrMissingClassGivesNull) {
    // With the class registered, the two failures below can only come from the name asked for.
    registerClass();
    EXPECT_EQ(createWindow(800, 600, "NoSuchClass"), nullptr);
    EXPECT_EQ(createWindow(800, 600, nullptr), nullptr);
    EXPECT_TRUE(received().empty());
    // Class names compare without regard to case.
    EXPECT_NE(createWindow(800, 600, "platformtestCLASS"), nullptr);
}

TEST_F(Windows, TheClientAreaIsTheOuterSizeLessTheFrame) {
    struct Case {
        int width, height;
        LONG clientWidth, clientHeight;
    };
    // The frame takes 16 pixels of the width and 39 of the height: 800 - 16 = 784 and 600 - 39 =
    // 561. The defaults act as 800 x 600. An outer size of 10 x 10 would leave a negative client
    // area, which becomes 0 x 0.
    const Case cases[] = {
        {800, 600, 784, 561},
        {600, 600, 584, 561},
        {CW_USEDEFAULT, CW_USEDEFAULT, 784, 561},
        // A default width ignores the height given with it.
        {CW_USEDEFAULT, 0, 784, 561},
        {CW_USEDEFAULT, 300, 784, 561},
        {640, CW_USEDEFAULT, 624, 561},
        {16, 39, 0, 0},
        {10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        HWND window = createWindow(c.width, c.height);
        // Starting from -1 shows that the zeros for left and top were really written.
        RECT rect{-1, -1, -1, -1};
        ASSERT_TRUE(GetClientRect(window, &rect));
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right, c.clientWidth) << c.width << " x " << c.height;
        EXPECT_EQ(rect.bottom, c.clientHeight) << c.width << " x " << c.height;
    }
    // The window is valid here, so the missing rectangle alone makes the call fail.
    EXPECT_FALSE(GetClientRect(createWindow(), nullptr));
}

TEST_F(Windows, DestroyWindowSendsWmDestroyThenWmNcDestroy) {
    HWND window = createWindow();
    // Drops the creation messages, so that the list holds the destruction alone.
    received().clear();
    ASSERT_TRUE(DestroyWindow(window));
    const std::vector<UINT> expected = {WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(receivedMessages(), expected);
}

TEST_F(Windows, DestroyWindowFromInsideWmDestroyDoesNothingMore) {
    HWND window = createWindow();
    received().clear();
    // Both messages call DestroyWindow on the window that is already going. If the nested call
    // started over, it would send WM_DESTROY again and recurse without end.
    handler() = [](HWND self, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY || message == WM_NCDESTROY) DestroyWindow(self);
        return std::nullopt;
    };
    DestroyWindow(window);
    const std::vector<UINT> expected = {WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(receivedMessages(), expected);
}

TEST_F(Windows, ADestroyedHandleIsRefusedEverywhere) {
    HWND window = createWindow();
    // ShowWindow answers whether the window was visible before. Showing it first means that a
    // leftover visible state would turn the FALSE expected below into TRUE.
    ShowWindow(window, SW_SHOWNORMAL);
    DestroyWindow(window);
    received().clear();
    RECT rect{};
    PAINTSTRUCT ps{};
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));
    EXPECT_FALSE(UpdateWindow(window));
    EXPECT_FALSE(InvalidateRect(window, nullptr, TRUE));
    EXPECT_FALSE(GetClientRect(window, &rect));
    EXPECT_EQ(BeginPaint(window, &ps), nullptr);
    // 0 is also a common answer from a living window, so the empty list at the end is what shows
    // that no procedure was called.
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(DefWindowProcA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(received().empty());
}

TEST_F(Windows, ShowWindowReturnsWhetherTheWindowWasVisible) {
    HWND window = createWindow();
    // The result is the state before the call, not its success: a new window is hidden, so the
    // first show answers FALSE, and the first hide answers TRUE.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));
    EXPECT_TRUE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(windowOf(window).visible);
}

// A procedure that destroys its window when told it is shown or hidden
// gets nothing after WM_NCDESTROY, and the window stays gone.
TEST_F(Windows, AWindowDestroyedWhileBeingShownOrHiddenGetsNoMore) {
    for (const int command : {SW_SHOWNORMAL, SW_HIDE}) {
        SCOPED_TRACE(command);
        HWND window = createWindow();
        // A window has to be visible before hiding it is a change to report.
        if (command == SW_HIDE) ShowWindow(window, SW_SHOWNORMAL);
        received().clear();
        handler() = [](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_SHOWWINDOW) DestroyWindow(w);
            return std::nullopt;
        };
        ShowWindow(window, command);
        // Without this the next pass would destroy its window while showing it in preparation for
        // SW_HIDE.
        handler() = nullptr;
        const std::vector<UINT> expected = {WM_SHOWWINDOW, WM_DESTROY, WM_NCDESTROY};
        EXPECT_EQ(receivedMessages(), expected);
        EXPECT_EQ(findWindow(window), nullptr);
    }
}

// Each show command sends one WM_SIZE with the new state and size to a
// window shown normally before, and SW_RESTORE sends the normal size back.
TEST_F(Windows, ShowStatesSendTheirSizes) {
    struct Case {
        int command;
        WPARAM kind;
        int width, height;
    };
    // A minimised window has an empty client area, and the maximised one fills 1920 x 1049.
    const Case cases[] = {
        {SW_MINIMIZE, SIZE_MINIMIZED, 0, 0},
        {SW_SHOWMINIMIZED, SIZE_MINIMIZED, 0, 0},
        {SW_SHOWMAXIMIZED, SIZE_MAXIMIZED, 1920, 1049},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A new window for each case, so that every command starts from the normal state.
        HWND window = createPaintedWindow();
        ShowWindow(window, c.command);
        ASSERT_EQ(receivedMessages(), std::vector<UINT>{WM_SIZE});
        EXPECT_EQ(received()[0].wParam, c.kind);
        EXPECT_EQ(received()[0].lParam, MAKELPARAM(c.width, c.height));
        RECT rect{};
        GetClientRect(window, &rect);
        EXPECT_EQ(rect.right, c.width);
        EXPECT_EQ(rect.bottom, c.height);

        // Leaves the list to the restore alone. The size it reports, 784 x 561, must have been
        // kept while the window was minimised or maximised.
        received().clear();
        ShowWindow(window, SW_RESTORE);
        ASSERT_EQ(receivedMessages(), std::vector<UINT>{WM_SIZE});
        EXPECT_EQ(received()[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
        EXPECT_EQ(received()[0].lParam, MAKELPARAM(784, 561));
        DestroyWindow(window);
    }
}

}  // namespace
}  // namespace platform::test
