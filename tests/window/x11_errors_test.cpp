// The X errors a window run must survive, and those it cannot. The
// ordinary races of a window system are forgiven: SDL wakes its own wait
// for events by sending an event to the window through a second
// connection, and when the layer destroys the window on the event that
// woke it, the server may carry out the destruction first and answer the
// send with BadWindow; a request on a window another client destroyed
// draws the same; a window manager starting up beside the program makes
// its focus request fail with BadMatch. Xlib's default handler would end
// the program for each with exit() from inside Xlib. Those races cannot be
// staged on demand, so the test draws the same errors itself, from a
// connection of its own, while the backend's SDL runs and after SDL has
// shut down (when it closes its second connection, where the error
// shows). Any other error ends the run with one line and exit code 1.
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

TEST(X11Errors, TheRacesOfAWindowSystemAreForgivenWhileSdlRunsAndAfter) {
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
    const auto drawRaces = [&] {
        connection.sendEventToGoneWindow();
        connection.mapGoneWindow();
        connection.focusUnmappedWindow();
    };
    drawRaces();
    EXPECT_EQ(recordedXErrors(), none) << "while SDL runs";
    backend.reset();
    drawRaces();
    EXPECT_EQ(recordedXErrors(), none) << "after SDL has shut down";
}

TEST(X11ErrorsDeathTest, AnyOtherErrorEndsTheRunWithOneLineAndExitCode1) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    XServer server(XServer::Manager::None, testing_support::currentTestDir());
    ASSERT_FALSE(server.display().empty()) << "the X server did not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            TestConnection connection(server.display());
            std::string error;
            auto backend = platform::createSdl2Backend(error);
            if (!backend) std::_Exit(99);
            connection.createEmptyWindow();
            std::_Exit(98);
        },
        ::testing::ExitedWithCode(1),
        "^the X server refused a request the window needs: BadValue on request 1\\.0\n$");
}

}  // namespace
