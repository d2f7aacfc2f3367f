// The message queue: the order in which GetMessageA hands out posted
// messages, the quit message, paints and timers, and its refusals.
#include <gtest/gtest.h>

#include "platform_fixture.h"

namespace platform::test {
namespace {

using MessageQueue = PlatformTest;

// Test messages take the first private message number, which nothing in the
// layer acts on.
constexpr UINT kMarker = 0x0400;

TEST_F(MessageQueue, PostedMessagesComeFirstInFirstOut) {
    HWND window = createWindow();
    received().clear();
    ASSERT_TRUE(PostMessageA(window, kMarker, 1, 10));
    ASSERT_TRUE(PostMessageA(nullptr, kMarker + 1, 2, 20));
    ASSERT_TRUE(PostMessageA(window, kMarker + 2, 3, 30));
    const Received expected[] = {
        {window, kMarker, 1, 10}, {nullptr, kMarker + 1, 2, 20}, {window, kMarker + 2, 3, 30}};
    for (const Received& e : expected) {
        MSG msg{};
        ASSERT_EQ(getMessage(msg), TRUE);
        EXPECT_EQ(msg.hwnd, e.window);
        EXPECT_EQ(msg.message, e.message);
        EXPECT_EQ(msg.wParam, e.wParam);
        EXPECT_EQ(msg.lParam, e.lParam);
    }
    EXPECT_TRUE(received().empty()) << "GetMessageA must not dispatch posted messages itself";
}

// Everything pending at once: two posted messages, a quit request, a third
// message posted after the request, a window to paint and an elapsed timer.
TEST_F(MessageQueue, QuitComesAfterPostedMessagesAndBeforePaintsAndTimers) {
    HWND window = createWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    ASSERT_NE(SetTimer(window, 4, 10, nullptr), 0u);
    advanceClockTo(now() + 50);
    PostMessageA(window, kMarker, 1, 0);
    PostMessageA(window, kMarker, 2, 0);
    PostQuitMessage(7);
    PostMessageA(window, kMarker, 3, 0);

    MSG msg{};
    for (WPARAM n = 1; n <= 3; ++n) {
        ASSERT_EQ(getMessage(msg), TRUE);
        EXPECT_EQ(msg.message, kMarker);
        EXPECT_EQ(msg.wParam, n);
    }
    ASSERT_EQ(getMessage(msg), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(msg.hwnd, nullptr);

    ASSERT_EQ(getMessage(msg), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(msg.hwnd, window);
    paint(window);

    ASSERT_EQ(getMessage(msg), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 4u);
    for (const Received& r : received())
        EXPECT_NE(r.message, static_cast<UINT>(WM_QUIT))
            << "a window procedure got the quit message";
}

TEST_F(MessageQueue, SeveralQuitRequestsGiveOneQuitMessageWithTheLastCode) {
    HWND window = createWindow();
    PostQuitMessage(1);
    PostQuitMessage(2);
    MSG msg{};
    ASSERT_EQ(getMessage(msg), FALSE);
    EXPECT_EQ(msg.wParam, 2u);

    // Had the request not been used up, a second quit message would come
    // before the timer.
    SetTimer(window, 1, 10, nullptr);
    ASSERT_EQ(getMessage(msg), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
}

// However WM_QUIT got into the queue, retrieving it ends the loop.
TEST_F(MessageQueue, APostedQuitMessageGivesFalse) {
    ASSERT_TRUE(PostMessageA(nullptr, WM_QUIT, 7, 0));
    MSG msg{};
    EXPECT_EQ(getMessage(msg), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(MessageQueue, PaintKeepsComingUntilTheWindowIsValidated) {
    HWND window = createWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    SetTimer(window, 1, 10, nullptr);
    advanceClockTo(now() + 50);
    MSG msg{};
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(getMessage(msg), TRUE);
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT)) << "round " << round;
        EXPECT_EQ(msg.hwnd, window);
        // A procedure that answers WM_PAINT without BeginPaint validates nothing.
        handler() = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return 0; };
        DispatchMessageA(&msg);
    }
    paint(window);
    ASSERT_EQ(getMessage(msg), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
}

TEST_F(MessageQueue, BadArgumentsGiveMinusOne) {
    HWND destroyed = createWindow();
    DestroyWindow(destroyed);
    HWND live = createWindow();
    PostMessageA(live, kMarker, 0, 0);

    MSG msg{};
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(GetMessageA(nullptr, live, 0, 0), -1);
    EXPECT_EQ(GetMessageA(&msg, destroyed, 0, 0), -1);
    EXPECT_EQ(GetMessageA(&msg, reinterpret_cast<HWND>(0x12345), 0, 0), -1);
    // The refusals took nothing out of the queue.
    ASSERT_EQ(GetMessageA(&msg, live, 0, 0), TRUE);
    EXPECT_EQ(msg.message, kMarker);
}

TEST_F(MessageQueue, PostingToAWindowThatIsGoneIsRefused) {
    HWND window = createWindow();
    DestroyWindow(window);
    EXPECT_FALSE(PostMessageA(window, kMarker, 0, 0));
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x12345), kMarker, 0, 0));
    EXPECT_TRUE(desktop().posted.empty());
}

TEST_F(MessageQueue, DispatchCallsTheProcedureAndReturnsItsResult) {
    HWND window = createWindow();
    handler() = [](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == kMarker) return static_cast<LRESULT>(wParam * 2);
        return std::nullopt;
    };
    PostMessageA(window, kMarker, 21, 5);
    MSG msg{};
    ASSERT_EQ(getMessage(msg), TRUE);
    received().clear();
    EXPECT_EQ(DispatchMessageA(&msg), 42);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].lParam, 5);

    // A thread message and a message for a window that is gone go nowhere.
    msg.hwnd = nullptr;
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    DestroyWindow(window);
    received().clear();
    msg.hwnd = window;
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
}

// A window filter takes only that window's messages; (HWND)-1 only those
// posted to no window. Others stay queued, in order.
TEST_F(MessageQueue, WindowFiltersTakeOnlyTheirMessages) {
    HWND first = createWindow();
    HWND second = createWindow();
    PostMessageA(second, kMarker, 1, 0);
    PostMessageA(nullptr, kMarker, 2, 0);
    PostMessageA(first, kMarker, 3, 0);
    struct Case {
        HWND filter;
        WPARAM expected;
    };
    for (const Case& c : {Case{first, 3}, Case{reinterpret_cast<HWND>(-1), 2}, Case{nullptr, 1}}) {
        MSG msg{};
        ASSERT_EQ(GetMessageA(&msg, c.filter, 0, 0), TRUE);
        EXPECT_EQ(msg.wParam, c.expected);
    }
}

TEST_F(MessageQueue, APostedTimerMessageIsNeverCalledAsCode) {
    HWND window = createWindow();
    received().clear();
    PostMessageA(window, WM_TIMER, 1, 0x12345);
    MSG msg{};
    ASSERT_EQ(getMessage(msg), TRUE);
    DispatchMessageA(&msg);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(received()[0].lParam, 0x12345);
}

// A key press of a letter, a digit, space or a control key that has a
// character posts that character, WM_CHAR for WM_KEYDOWN and WM_SYSCHAR for
// WM_SYSKEYDOWN, to the same window with the same long parameter; a letter
// is small unless shift is held. Any other message or key posts nothing.
TEST_F(MessageQueue, TranslateMessagePostsTheCharactersOfKeysThatHaveOne) {
    struct Case {
        UINT message;
        WPARAM key;
        bool shift;
        UINT posted;  // 0: nothing, and TranslateMessage gives FALSE
        WPARAM character;
    };
    const Case cases[] = {
        {WM_KEYDOWN, 'A', false, WM_CHAR, 'a'},
        {WM_KEYDOWN, 'Z', false, WM_CHAR, 'z'},
        {WM_KEYDOWN, 'A', true, WM_CHAR, 'A'},
        {WM_KEYDOWN, 'Z', true, WM_CHAR, 'Z'},
        {WM_SYSKEYDOWN, 'F', false, WM_SYSCHAR, 'f'},
        {WM_SYSKEYDOWN, 'F', true, WM_SYSCHAR, 'F'},
        {WM_KEYDOWN, '0', false, WM_CHAR, '0'},
        {WM_KEYDOWN, '9', true, WM_CHAR, '9'},
        {WM_SYSKEYDOWN, '5', false, WM_SYSCHAR, '5'},
        {WM_KEYDOWN, VK_SPACE, false, WM_CHAR, ' '},
        {WM_KEYDOWN, VK_RETURN, false, WM_CHAR, '\r'},
        {WM_KEYDOWN, VK_ESCAPE, true, WM_CHAR, 0x1B},
        {WM_KEYDOWN, VK_BACK, false, WM_CHAR, '\b'},
        {WM_KEYDOWN, VK_TAB, false, WM_CHAR, '\t'},
        {WM_SYSKEYDOWN, VK_RETURN, false, WM_SYSCHAR, '\r'},
        // Keys just outside the letters and digits, and keys with no character.
        {WM_KEYDOWN, '@', false, 0, 0},
        {WM_KEYDOWN, '[', true, 0, 0},
        {WM_KEYDOWN, '/', false, 0, 0},
        {WM_KEYDOWN, ':', false, 0, 0},
        {WM_KEYDOWN, 'a', false, 0, 0},  // a numeric-pad key, not a small letter
        {WM_KEYDOWN, VK_SHIFT, true, 0, 0},
        {WM_KEYDOWN, VK_CONTROL, false, 0, 0},
        {WM_SYSKEYDOWN, VK_MENU, false, 0, 0},
        {WM_KEYDOWN, VK_LEFT, false, 0, 0},
        {WM_SYSKEYDOWN, VK_F4, false, 0, 0},
        // Releases and other messages, even with a letter for a parameter.
        {WM_KEYUP, 'A', false, 0, 0},
        {WM_SYSKEYUP, 'A', true, 0, 0},
        {WM_CHAR, 'a', false, 0, 0},
        {WM_SYSCHAR, 'a', false, 0, 0},
        {kMarker, 'A', false, 0, 0},
    };
    HWND window = createWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "message 0x" << std::hex << c.message << ", key 0x"
                                          << c.key << (c.shift ? ", shift held" : ""));
        // Shift is held or let go as the queue sees it: by a key message
        // handed out.
        MSG shift{};
        PostMessageA(window, c.shift ? WM_KEYDOWN : WM_KEYUP, VK_SHIFT, 0);
        ASSERT_EQ(getMessage(shift), TRUE);
        ASSERT_TRUE(desktop().posted.empty());

        MSG msg{};
        msg.hwnd = window;
        msg.message = c.message;
        msg.wParam = c.key;
        msg.lParam = 0x1E0001;
        EXPECT_EQ(TranslateMessage(&msg), c.posted ? TRUE : FALSE);
        if (!c.posted) {
            EXPECT_TRUE(desktop().posted.empty());
            continue;
        }
        MSG translated{};
        ASSERT_EQ(getMessage(translated), TRUE);
        EXPECT_EQ(translated.hwnd, window);
        EXPECT_EQ(translated.message, c.posted);
        EXPECT_EQ(translated.wParam, c.character);
        EXPECT_EQ(translated.lParam, msg.lParam);
        EXPECT_TRUE(desktop().posted.empty()) << "one character for one key";
    }
    EXPECT_EQ(TranslateMessage(nullptr), FALSE);
    EXPECT_TRUE(desktop().posted.empty());
}

}  // namespace
}  // namespace platform::test
