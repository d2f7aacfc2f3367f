// DefWindowProcA: closing by WM_CLOSE, by the system command and by Alt+F4,
// the system commands that change the window's state, and its answers to
// messages it does not act on.
#include <gtest/gtest.h>

#include "platform_fixture.h"

namespace platform::test {
namespace {

using DefaultWindowProcedure = PlatformTest;

// Bit 29 of a key message's lParam is set while Alt is held.
constexpr LPARAM kAltHeld = LPARAM{1} << 29;

// The expected lists show that each request is turned into the next message and sent through the
// window's own procedure, so a program sees WM_CLOSE even when the request came as a system
// command.
TEST_F(DefaultWindowProcedure, CloseRequestsEndInDestruction) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {"WM_CLOSE", WM_CLOSE, 0, {WM_CLOSE, WM_DESTROY, WM_NCDESTROY}},
        {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}},
        // The low four bits of a system command are the system's own.
        {"SC_CLOSE | 2",
         WM_SYSCOMMAND,
         SC_CLOSE | 2,
         {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case destroys its window, so each needs a new one.
        HWND window = createWindow();
        // Drops the messages of the creation, leaving those the request causes.
        received().clear();
        // Sending is synchronous: the nested messages, down to WM_NCDESTROY, have been recorded
        // when this returns.
        SendMessageA(window, c.message, c.wParam, 0);
        EXPECT_EQ(receivedMessages(), c.expected);
        EXPECT_EQ(findWindow(window), nullptr);
    }
}

TEST_F(DefaultWindowProcedure, AProcedureThatHandlesWmCloseKeepsItsWindow) {
    HWND window = createWindow();
    // Answering WM_CLOSE with a value keeps it from the default procedure, while an empty optional
    // lets WM_SYSCOMMAND through to it. The window survives because SC_CLOSE merely asks by
    // WM_CLOSE and the destruction belongs to the default answer to that.
    handler() = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CLOSE) return 0;
        return std::nullopt;
    };
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_NE(findWindow(window), nullptr);
}

TEST_F(DefaultWindowProcedure, AltF4PostsTheCloseCommand) {
    HWND window = createWindow();
    // The low bits of lParam hold the repeat count, here 1, beside the Alt bit.
    EXPECT_EQ(DefWindowProcA(window, WM_SYSKEYDOWN, VK_F4, kAltHeld | 1), 0);
    ASSERT_EQ(desktop().posted.size(), 1u) << "posted, not sent";
    EXPECT_NE(findWindow(window), nullptr);
    MSG msg{};
    ASSERT_EQ(getMessage(msg), TRUE);
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSCOMMAND));
    // The low four bits are masked off because they don't belong to the command.
    EXPECT_EQ(msg.wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
    // Dispatching runs the window procedure, which takes the posted command through WM_CLOSE to
    // destruction; until then the window had to stay.
    DispatchMessageA(&msg);
    EXPECT_EQ(findWindow(window), nullptr);
}

TEST_F(DefaultWindowProcedure, OtherKeysPostNothing) {
    HWND window = createWindow();
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        LPARAM lParam;
    };
    // Each row misses Alt+F4 by one thing: the Alt bit, the key, or the kind of message. The third
    // row has the Alt bit set, so the bit alone must not be enough without WM_SYSKEYDOWN.
    const Case cases[] = {
        {"F4 without Alt", WM_SYSKEYDOWN, VK_F4, 1},
        {"Alt+X", WM_SYSKEYDOWN, 'X', kAltHeld},
        {"F4 as a plain key", WM_KEYDOWN, VK_F4, kAltHeld},
        {"the release of Alt+F4", WM_SYSKEYUP, VK_F4, kAltHeld},
    };
    for (const Case& c : cases) {
        DefWindowProcA(window, c.message, c.key, c.lParam);
        EXPECT_TRUE(desktop().posted.empty()) << c.name;
    }
    EXPECT_NE(findWindow(window), nullptr);
}

TEST_F(DefaultWindowProcedure, SystemCommandsChangeTheWindowState) {
    struct Case {
        WPARAM command;
        WindowState state;
        LONG width, height;
    };
    // The order matters, as one window goes through all the rows: the first restore leaves the
    // minimized state and the second the maximized one, and both must come back to the same client
    // size. A minimized window has an empty client area.
    const Case cases[] = {
        {SC_MINIMIZE, WindowState::Minimized, 0, 0},
        {SC_RESTORE, WindowState::Normal, 784, 561},
        {SC_MAXIMIZE, WindowState::Maximized, 1920, 1049},
        {SC_RESTORE, WindowState::Normal, 784, 561},
    };
    HWND window = createPaintedWindow();
    for (const Case& c : cases) {
        SendMessageA(window, WM_SYSCOMMAND, c.command, 0);
        EXPECT_EQ(windowOf(window).state, c.state) << std::hex << c.command;
        RECT rect{};
        GetClientRect(window, &rect);
        EXPECT_EQ(rect.right, c.width) << std::hex << c.command;
        EXPECT_EQ(rect.bottom, c.height) << std::hex << c.command;
    }
}

TEST_F(DefaultWindowProcedure, AnswersOfMessagesItDoesNotActOn) {
    HWND window = createWindow();
    // WM_NCCREATE needs TRUE, as 0 would make the creation fail, whereas for WM_CREATE 0 means
    // carry on.
    EXPECT_EQ(DefWindowProcA(window, WM_NCCREATE, 0, 0), TRUE);
    EXPECT_EQ(DefWindowProcA(window, WM_CREATE, 0, 0), 0);
    EXPECT_EQ(DefWindowProcA(window, WM_TIMER, 1, 0), 0);
    EXPECT_EQ(DefWindowProcA(window, 0x0400, 1, 2), 0);
    // The same message gets 0 here, so the handle must be found to be a window before the message
    // is answered.
    EXPECT_EQ(DefWindowProcA(reinterpret_cast<HWND>(0x12345), WM_NCCREATE, 0, 0), 0);
    EXPECT_NE(findWindow(window), nullptr);
}

}  // namespace
}  // namespace platform::test
