// What the window system reports, as the window sees it: sizes and states
// the user gives the window, uncovering, the close box and input; and,
// with the user's clock paused, the picture held through uncovering and
// restoring.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "forwarding_backend.h"
#include "platform_fixture.h"
#include "user32/user_clock.h"

namespace platform::test {
namespace {

// These tests hand events to handleBackendEvent() as the window system would, then look at two
// things: the messages the window procedure received, and the window's own state, such as its
// client size, framebuffer and pending paint. The message record keeps growing, so tests clear it
// before a step whose messages they compare. A derived fixture swaps in a backend that copies the
// frames it is shown, and pauses the user's clock, to tell a frame shown again from a new paint.
class WindowEvents : public PlatformTest {
  protected:
    // Leave the size out for events where it plays no part, such as minimising or the close box;
    // it is then 0 x 0.
    static BackendEvent event(BackendEvent::Kind kind, ClientSize size = {}) {
        BackendEvent e;
        e.kind = kind;
        e.size = size;
        return e;
    }

    static ClientSize clientOf(HWND window) {
        RECT rect{};
        GetClientRect(window, &rect);
        // A client rectangle starts at 0, 0, so its right and bottom edges are the width and
        // height.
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
    // The steps run in this order on one window, and each starts from the state the last one left.
    // The final resize reports SIZE_MAXIMIZED only because the step before it maximised the
    // window.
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
        // Exactly one message: the paint is left pending, not sent along with the new size.
        ASSERT_EQ(receivedMessages(), std::vector<UINT>{WM_SIZE});
        EXPECT_EQ(received()[0].wParam, s.kind);
        // The width is in the low word and the height in the high word: 300 x 200 gives
        // 0x00C8012C.
        EXPECT_EQ(received()[0].lParam, MAKELPARAM(s.client.width, s.client.height));
        EXPECT_EQ(clientOf(window), s.client);
        EXPECT_EQ(windowOf(window).framebuffer.width(), s.client.width);
        EXPECT_EQ(paintPending(windowOf(window)), s.paints);
        // Painting here also clears the pending paint, so the next step's check sees only what its
        // own event caused. The minimised window has nothing to paint and skips this.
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
    // 784 x 561 is the client size the window already has, so this event carries no change.
    handleBackendEvent(event(Kind::Resized, {784, 561}));
    EXPECT_TRUE(received().empty());
    EXPECT_FALSE(paintPending(windowOf(window)));

    // A minimised window has no size for the user to change.
    handleBackendEvent(event(Kind::Minimized));
    received().clear();
    handleBackendEvent(event(Kind::Resized, {300, 200}));
    // Minimising a second time must be as silent as the resize before it.
    handleBackendEvent(event(Kind::Minimized));
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(clientOf(window), (ClientSize{0, 0}));
}

TEST_F(WindowEvents, UncoveringInvalidatesAShownWindowOnly) {
    HWND window = createPaintedWindow();
    handleBackendEvent(event(Kind::Exposed));
    EXPECT_TRUE(received().empty()) << "no WM_SIZE";
    // No size has changed, but the whole client area becomes invalid: the paint below reaches its
    // full width of 784.
    ASSERT_TRUE(paintPending(windowOf(window)));
    const PAINTSTRUCT ps = paint(window);
    EXPECT_EQ(ps.rcPaint.right, 784);
    EXPECT_EQ(receivedMessages(), std::vector<UINT>{WM_ERASEBKGND});

    ShowWindow(window, SW_HIDE);
    handleBackendEvent(event(Kind::Exposed));
    // Uncovering a hidden window must not mark it invalid.
    EXPECT_FALSE(windowOf(window).update.invalid);
}

// The headless backend, keeping a copy of every frame it is shown.
class ShowingBackend final : public testing_support::ForwardingBackend {
  public:
    ShowingBackend() : ForwardingBackend(createHeadlessBackend(true)) {}

    // One entry for each call of present(), oldest first, so the length tells how many frames were
    // shown.
    std::vector<std::vector<raster::Pixel>> shown;

    // The pixels are copied because the canvas only points at them and a later paint may overwrite
    // them. Going row by row packs the copy to width times height, whatever the spacing of the
    // rows in memory. The second canvas is not used.
    void present(raster::Canvas frame, raster::Canvas) override {
        shown.emplace_back();
        for (int y = 0; y < frame.height; ++y)
            shown.back().insert(shown.back().end(), frame.row(y), frame.row(y) + frame.width);
    }
};

class PausedPicture : public WindowEvents {
  protected:
    void SetUp() override {
        WindowEvents::SetUp();
        auto backend = std::make_unique<ShowingBackend>();
        showing = backend.get();
        // The desktop takes ownership here; showing stays a plain pointer, good only while this
        // backend is installed. The swap comes before the window is created, so its first frame is
        // already recorded.
        desktop().backend = std::move(backend);
        // Every paint fills the client area in a colour of its own, as the
        // clover turns on every paint.
        handler() = [this](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_PAINT) return std::nullopt;
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(hwnd, &ps);
            // Red rises by 40 with each paint: 40 for the first, 80 for the second. Two paints can
            // thus be told apart by their pixels alone.
            HBRUSH brush = CreateSolidBrush(RGB(40 * ++paints, 0, 0));
            FillRect(dc, &ps.rcPaint, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &ps);
            return 0;
        };
        window = createWindow();
        ShowWindow(window, SW_SHOWNORMAL);
        // The first paint has to happen before the pause, so that there is a frame to hold. Each
        // test therefore starts with one paint counted, one frame shown and an empty message
        // record.
        UpdateWindow(window);
        actOnClock(ClockAction::Pause);
        received().clear();
    }

    std::vector<raster::Pixel> framebufferPixels() const {
        const raster::Canvas all = windowOf(window).framebuffer.canvas();
        // Copies in one run and so relies on the framebuffer's rows lying one after another
        // without gaps. The result has the same layout as an entry of shown, and the two can be
        // compared directly.
        return std::vector<raster::Pixel>(all.pixels, all.pixels + all.width * all.height);
    }

    ShowingBackend* showing = nullptr;
    HWND window = nullptr;
    // Counts the WM_PAINT messages handled and sets the colour of the next fill.
    int paints = 0;
};

TEST_F(PausedPicture, UncoveredOrRestoredItShowsTheLastFrameAgainWithoutAPaint) {
    ASSERT_EQ(paints, 1);
    ASSERT_EQ(showing->shown.size(), 1u);
    const std::vector<raster::Pixel> first = showing->shown[0];

    handleBackendEvent(event(Kind::Exposed, {784, 561}));
    EXPECT_TRUE(received().empty());
    EXPECT_FALSE(paintPending(windowOf(window)));
    // A second frame with no message received means that the kept pixels were presented again
    // without the program's help.
    ASSERT_EQ(showing->shown.size(), 2u);
    EXPECT_TRUE(showing->shown[1] == first);

    // The minimised window has no pixels of its own; the restore at the
    // same size puts back the ones it showed, and says the size as ever.
    handleBackendEvent(event(Kind::Minimized));
    EXPECT_EQ(windowOf(window).framebuffer.width(), 0);
    received().clear();
    handleBackendEvent(event(Kind::Restored, {784, 561}));
    EXPECT_EQ(receivedMessages(), std::vector<UINT>{WM_SIZE});
    EXPECT_EQ(received()[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_FALSE(paintPending(windowOf(window)));
    EXPECT_TRUE(framebufferPixels() == first);
    ASSERT_EQ(showing->shown.size(), 3u);
    EXPECT_TRUE(showing->shown[2] == first);

    // The program's next paint draws over the pixels put back, and is
    // shown whole.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    EXPECT_EQ(paints, 2);
    ASSERT_EQ(showing->shown.size(), 4u);
    EXPECT_TRUE(showing->shown[3] == framebufferPixels());
    EXPECT_FALSE(showing->shown[3] == first);
    // The second paint's red is 40 * 2 = 80, or 0x50, in the top byte of the 24-bit colour.
    EXPECT_EQ(pixel(window, 400, 300), raster::Pixel{0x500000});
}

TEST_F(PausedPicture, ANewSizeOrARunningClockStillAsksForAPaint) {
    struct Case {
        const char* name;
        std::vector<BackendEvent> events;
    };
    // Each case breaks one condition for reusing the held picture. In the first three the size
    // differs from the 784 x 561 that was kept; in the last two the size fits, but the clock event
    // has set the clock running again.
    const Case cases[] = {
        {"resized", {event(Kind::Resized, {300, 200})}},
        {"maximised", {event(Kind::Maximized, {1920, 1049})}},
        {"restored at another size", {event(Kind::Minimized), event(Kind::Restored, {300, 200})}},
        {"minimised, resumed, restored",
         {event(Kind::Minimized), event(Kind::Clock), event(Kind::Restored, {784, 561})}},
        {"resumed, uncovered", {event(Kind::Clock), event(Kind::Exposed, {784, 561})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const BackendEvent& e : c.events) handleBackendEvent(e);
        EXPECT_TRUE(paintPending(windowOf(window)));
        // Back to where each case starts: 784 x 561, painted, paused.
        handleBackendEvent(event(Kind::Restored, {784, 561}));
        UpdateWindow(window);
        actOnClock(ClockAction::Pause);
        // A paint still pending here would let the next case pass without its events doing
        // anything.
        ASSERT_FALSE(paintPending(windowOf(window)));
    }
}

TEST_F(WindowEvents, TheCloseBoxClosesThroughTheSystemCommand) {
    HWND window = createPaintedWindow();
    handleBackendEvent(event(Kind::CloseRequest));
    // The close box arrives as a system command with SC_CLOSE. Its default handling sends
    // WM_CLOSE, whose own default destroys the window and so brings the last two messages.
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
    // The second window is there only to be passed over: the key must go to the one created first.
    createPaintedWindow();
    BackendEvent key = event(Kind::Input);
    key.message = WM_KEYDOWN;
    key.wParam = 'A';
    key.lParam = 1;
    handleBackendEvent(key);
    EXPECT_TRUE(received().empty()) << "posted, not sent";
    MSG msg{};
    // Taking the message from the queue shows which window it was addressed to, and that wParam
    // and lParam came through unchanged.
    ASSERT_EQ(getMessage(msg), TRUE);
    EXPECT_EQ(msg.hwnd, first);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(msg.lParam, 1);
}

}  // namespace
}  // namespace platform::test
