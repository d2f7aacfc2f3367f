// The X errors a window run must survive. SDL wakes its own wait for events
// by sending an event to the window through a second connection; when the
// layer destroys the window on the event that woke it, the server may carry
// out the destruction first and answer the send with BadWindow, and Xlib's
// default handler would end the program for it with exit code 1. That race
// cannot be staged on demand, so the test draws the same error itself, from
// a connection of its own, while the backend's SDL runs and after SDL has
// shut down (when it closes its second connection, where the error shows).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "sdl2/sdl2_backend.h"
#include "test_dir.h"
#include "x11_requests.h"
#include "x_session.h"

namespace {

using namespace window_test;

TEST(X11Errors, AnEventSentToAWindowThatIsGoneEndsNothingWhileOtherErrorsGoOn) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    XServer server(XServer::Manager::None, testing_support::currentTestDir());
    ASSERT_FALSE(server.display().empty()) << "the X server did not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");

    // The handler in place before the backend starts stands for Xlib's
    // default one, which would end the process.
    recordXErrors();
    TestConnection connection(server.display());
    ASSERT_TRUE(connection.opened());
    std::string error;
    auto backend = platform::createSdl2Backend(error);
    ASSERT_TRUE(backend) << error;
    const std::vector<int> none;
    const std::vector<int> oneMap{kMapWindowRequest};
    const std::vector<int> twoMaps{kMapWindowRequest, kMapWindowRequest};

    connection.sendEventToGoneWindow();
    EXPECT_EQ(recordedXErrors(), none) << "while SDL runs";
    connection.mapGoneWindow();
    EXPECT_EQ(recordedXErrors(), oneMap) << "while SDL runs";

    backend.reset();
    connection.sendEventToGoneWindow();
    EXPECT_EQ(recordedXErrors(), oneMap) << "after SDL has shut down";
    connection.mapGoneWindow();
    EXPECT_EQ(recordedXErrors(), twoMaps) << "after SDL has shut down";
}

}  // namespace
