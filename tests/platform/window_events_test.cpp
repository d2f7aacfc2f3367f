// What the window system reports, as the window sees it: sizes and states
// the user gives the window, uncovering, the close box and input.
#include <gtest/gtest.h>

#include "platform_fixture.h"

namespace platform::test {
namespace {

// Each test starts from a window that has already been painted, with no messages recorded. It
// hands made-up backend events to handleBackendEvent and then compares the messages the window
// procedure received, the client size and whether a paint is due.
class WindowEvents : public PlatformTest {
  protected:
    // Only kind and size are filled in. An input event also needs its message, which the tests set
    // themselves.
    static BackendEvent event(BackendEvent::Kind kind, ClientSize size = {}) {
        BackendEvent e;
        e.kind = kind;
        e.size = size;
        return e;
    }

    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    static ClientSize clientOf(HWND window) {
        RECT rect{};
        GetClientRect(window, &rect);
        return {rect.right, rect.bottom};
    }
};

using Kind = BackendEvent::Kind;

TEST_F(WindowEvents, UserSizesAndStatesSendWmSizeAndInvalidateTheWholeClient) {
    struct Step {
        const char* name;
        BackendEvent event;
        WPARAM kind;
        ClientSize client;
        bool paints;
    };
    // The steps share one window and build on each other, so their order matters. The first resize
    // meets a normal window and reports SIZE_RESTORED; the last meets a maximised one and must
    // keep reporting SIZE_MAXIMIZED.
    const Step steps[] = {
        {"resize", event(Kind::Resized, {300, 200}), SIZE_RESTORED, {300, 200}, true},
        {"minimise", event(Kind::Minimized), SIZE_MINIMIZED, {0, 0}, false},
        {"restore", event(Kind::Restored, {300, 200}), SIZE_RESTORED, {300, 200}, true},
        {"maximise", event(Kind::Maximized, {1920, 1049}), SIZE_MAXIMIZED, {1920, 1049}, true},
        {"resize maximised", event(Kind::Resized, {1000, 700}), SIZE_MAXIMIZED, {1000, 700}, true},
    };
    HWND window = createPaintedWindow();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        received().clear();
        handleBackendEvent(s.event);
        ASSERT_EQ(receivedMessages(), std::vector<UINT>{WM_SIZE});
        EXPECT_EQ(received()[0].wParam, s.kind);
        // The width is in the low word and the height in the high word: 300 x 200 gives 200 *
        // 65536 + 300 = 13107500.
        EXPECT_EQ(received()[0].lParam, MAKELPARAM(s.client.width, s.client.height));
        EXPECT_EQ(clientOf(window), s.client);
        EXPECT_EQ(windowOf(window).framebuffer.width(), s.client.width);
        EXPECT_EQ(paintPending(windowOf(window)), s.paints);
        // Painting also validates the window, so the next step's pending paint can only come from
        // its own event. The full rcPaint shows that shrinking from 1920 to 1000 wide invalidates
        // everything too.
        if (s.paints) {
            received().clear();
            const PAINTSTRUCT ps = paint(window);
            EXPECT_EQ(receivedMessages(), std::vector<UINT>{WM_ERASEBKGND});
            EXPECT_EQ(ps.rcPaint.right, s.client.width);
            EXPECT_EQ(ps.rcPaint.bottom, s.client.height);
        }
    }
}

TEST_F(WindowEvents, NothingChangesWithoutAChange) {
    HWND window = createPaintedWindow();
    // 784 x 561 is the client size the window already has, so this resize must send nothing.
    handleBackendEvent(event(Kind::Resized, {784, 561}));
    EXPECT_TRUE(received().empty());
    EXPECT_FALSE(paintPending(windowOf(window)));

    // A minimised window has no size for the user to change.
    handleBackendEvent(event(Kind::Minimized));
    received().clear();
    handleBackendEvent(event(Kind::Resized, {300, 200}));
    handleBackendEvent(event(Kind::Minimized));
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(clientOf(window), (ClientSize{0, 0}));
}

TEST_F(WindowEvents, UncoveringInvalidatesAShownWindowOnly) {
    HWND window = createPaintedWindow();
    handleBackendEvent(event(Kind::Exposed));
    EXPECT_TRUE(received().empty()) << "no WM_SIZE";
    ASSERT_TRUE(paintPending(windowOf(window)));
    const PAINTSTRUCT ps = paint(window);
    EXPECT_EQ(ps.rcPaint.right, 784);
    EXPECT_EQ(receivedMessages(), std::vector<UINT>{WM_ERASEBKGND});

    // A hidden window must not even store an invalid area.
    ShowWindow(window, SW_HIDE);
    handleBackendEvent(event(Kind::Exposed));
    EXPECT_FALSE(windowOf(window).update.invalid);
}

TEST_F(WindowEvents, TheCloseBoxClosesThroughTheSystemCommand) {
    HWND window = createPaintedWindow();
    handleBackendEvent(event(Kind::CloseRequest));
    // The request is sent on as a system command, whose default handling sends WM_CLOSE, whose
    // default handling destroys the window. All of it happens before handleBackendEvent returns.
    const std::vector<UINT> expected = {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(receivedMessages(), expected);
    EXPECT_EQ(received()[0].wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_EQ(findWindow(window), nullptr);

    // With no window left, later events go nowhere: no window procedure is
    // called, nothing is posted or quits, and no window comes back.
    received().clear();
    BackendEvent key = event(Kind::Input);
    key.message = WM_KEYDOWN;
    for (const BackendEvent& later :
         {event(Kind::Resized, {300, 200}), event(Kind::Exposed), event(Kind::Restored, {300, 200}),
          key, event(Kind::CloseRequest)})
        handleBackendEvent(later);
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(desktop().posted.empty());
    EXPECT_FALSE(desktop().quitPosted);
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(findWindow(window), nullptr);
}

TEST_F(WindowEvents, InputIsPostedToTheFirstLiveWindow) {
    HWND first = createPaintedWindow();
    // The second window is there only to show that the older one gets the key.
    createPaintedWindow();
    BackendEvent key = event(Kind::Input);
    key.message = WM_KEYDOWN;
    key.wParam = 'A';
    key.lParam = 1;
    handleBackendEvent(key);
    EXPECT_TRUE(received().empty()) << "posted, not sent";
    MSG msg{};
    ASSERT_EQ(getMessage(msg), TRUE);
    EXPECT_EQ(msg.hwnd, first);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(msg.lParam, 1);
}

}  // namespace
}  // namespace platform::test
