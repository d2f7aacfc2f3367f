// The window on a 1920 x 1080 screen under a window manager (evilwm and
// openbox), as a class sees it on a projector: zoomed, by PLATFORM_ZOOM or
// the desktop's scale, the window lies wholly on the screen and in its
// middle, its client area the largest that fits, and shows the headless
// frame of that client area with each pixel as a block; Ctrl with + in a
// maximised window keeps it maximised with the picture centred; Ctrl with
// + beyond what fits is refused; and a paused program's picture holds when
// another window is laid over it and taken away.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "program_run.h"
#include "programs_table.h"
#include "test_dir.h"
#include "x11_cover.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using namespace window_test;
using Manager = XServer::Manager;
using testing_support::kCloverspin;
using testing_support::kGridspin;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

const char* nameOf(Manager manager) {
    return manager == Manager::Openbox ? "openbox" : "evilwm";
}

bool installed(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& size) {
    return out << size.width << " x " << size.height;
}

// The client area on the screen, and the frame the manager puts round it.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, right = 0, top = 0, bottom = 0;

    bool whollyOnTheScreen() const {
        return x - left >= 0 && y - top >= 0 && x + width + right <= kScreenWidth &&
               y + height + bottom <= kScreenHeight;
    }
    int frameCentreX() const { return x - left + (left + width + right) / 2; }
    int frameCentreY() const { return y - top + (top + height + bottom) / 2; }
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.width << " x " << g.height << " at (" << g.x << ", " << g.y << "), frame "
               << g.left << ", " << g.right << ", " << g.top << ", " << g.bottom;
}

int numberAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

// From xwininfo and the manager's _NET_FRAME_EXTENTS, as a desktop's tools
// see it; nothing while either is not to be had.
std::optional<Geometry> geometryOf(const XServer& server, const std::string& window) {
    const std::string info = runTool(server, {"xwininfo", "-id", window}).output;
    Geometry g;
    g.x = numberAfter(info, "Absolute upper-left X:");
    g.y = numberAfter(info, "Absolute upper-left Y:");
    g.width = numberAfter(info, "Width:");
    g.height = numberAfter(info, "Height:");
    const std::string extents =
        runTool(server, {"xprop", "-id", window, "_NET_FRAME_EXTENTS"}).output;
    std::istringstream sides(extents.substr(extents.find('=') + 1));
    char comma = 0;
    if (extents.find('=') == std::string::npos ||
        !(sides >> g.left >> comma >> g.right >> comma >> g.top >> comma >> g.bottom) ||
        g.width <= 0)
        return std::nullopt;
    return g;
}

bool maximised(const XServer& server, const std::string& window) {
    return runTool(server, {"xprop", "-id", window, "_NET_WM_STATE"})
               .output.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
}

// What the latest line "zoom Nx...: client area W x H" on standard error
// says.
struct ZoomSaid {
    int zoom = 0;
    Size client;
    std::string line;
};

std::optional<ZoomSaid> zoomSaid(const ProgramInWindow& program) {
    const std::string said = program.errorOutput();
    const std::regex line("zoom ([0-9])x[^:\n]*: client area ([0-9]+) x ([0-9]+)[^\n]*");
    std::optional<ZoomSaid> latest;
    std::smatch found;
    for (auto at = said.cbegin(); std::regex_search(at, said.cend(), found, line);
         at = found.suffix().first)
        latest =
            ZoomSaid{std::stoi(found[1]), {std::stoi(found[2]), std::stoi(found[3])}, found[0]};
    return latest;
}

class OnAScreen : public ::testing::TestWithParam<Manager> {
  protected:
    void SetUp() override {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
        dir = testing_support::currentTestDir();
        // A later -screen takes the place of the session's own.
        server = std::make_unique<XServer>(
            GetParam(), dir, std::filesystem::path{},
            std::vector<std::string>{
                "-screen", "0",
                std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24"});
        ASSERT_FALSE(server->display().empty()) << "the X server or its manager did not start";
    }

    void press(const std::string& window, const std::string& key) {
        EXPECT_EQ(
            runTool(*server, {"xdotool", "windowactivate", "--sync", window, "key", key}).exitCode,
            0)
            << "xdotool could not press " << key;
    }

    // The program's frame after `ticks` ticks, headless, at `client`.
    Image frameAt(const std::string& program, int ticks, Size client) {
        const std::string size = std::to_string(client.width) + "x" + std::to_string(client.height);
        const auto runDir = dir / ("headless-" + program + "-" + size);
        std::filesystem::create_directories(runDir);
        const auto run = testing_support::runProgram(
            program,
            {{"PLATFORM_BACKEND", "headless"},
             {"PLATFORM_CLIENT", size},
             {"PLATFORM_SCRIPT",
              "ticks " + std::to_string(ticks) + "; capture " + (runDir / "f.png").string()},
             {"PLATFORM_TRACE", ""}},
            runDir);
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
        return readPng(runDir / "f.png");
    }

    // What the screen shows where the window is, whatever is laid over it
    // (Xvfb keeps no window's hidden pixels).
    Image onScreen(const std::string& window) { return screenshot(*server, window); }

    std::filesystem::path dir;
    std::unique_ptr<XServer> server;
};

// Made zoomed, by the setting or by the desktop's scale, the window is
// placed for its zoomed size before it is first shown; one that asks for
// more than the screen has room for gets the largest zoom that fits.
TEST_P(OnAScreen, AZoomedWindowIsWhollyOnTheScreenCentredAndShowsItsClientAreasFrame) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        const char* resources;  // the desktop's X resources, if any
        int zoom;
        bool refused;  // a line saying that the zoom asked for does not fit
    };
    const Case cases[] = {
        {"PLATFORM_ZOOM=2", {{"PLATFORM_ZOOM", "2"}}, nullptr, 2, false},
        {"Xft.dpi 192", {}, "Xft.dpi:\t192\n", 2, false},
        {"PLATFORM_ZOOM=8", {{"PLATFORM_ZOOM", "8"}}, nullptr, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.resources)
            runTool(*server, {"xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                              "RESOURCE_MANAGER", c.resources});
        else
            runTool(*server, {"xprop", "-root", "-remove", "RESOURCE_MANAGER"});
        const auto runDir = dir / c.what;
        std::filesystem::create_directories(runDir);
        std::map<std::string, std::string> settings = c.settings;
        settings["PLATFORM_START"] = "40,paused";
        ProgramInWindow program(kGridspin.name, settings, *server, runDir);
        const std::string window = program.waitForWindow();
        ASSERT_FALSE(window.empty()) << program.errorOutput();

        std::optional<ZoomSaid> said;
        ASSERT_TRUE(eventually([&] { return (said = zoomSaid(program)).has_value(); }))
            << program.errorOutput();
        EXPECT_EQ(said->zoom, c.zoom) << said->line;
        EXPECT_EQ(program.errorOutput().find(" does not fit the ") != std::string::npos, c.refused)
            << program.errorOutput();
        const Size client = said->client;
        std::optional<Geometry> g;
        EXPECT_TRUE(eventually([&] {
            g = geometryOf(*server, window);
            return g && g->width == client.width * c.zoom && g->height == client.height * c.zoom;
        })) << said->line;
        ASSERT_TRUE(g.has_value());
        EXPECT_TRUE(g->whollyOnTheScreen()) << *g;
        EXPECT_NEAR(g->frameCentreX(), kScreenWidth / 2, 1) << *g;
        EXPECT_NEAR(g->frameCentreY(), kScreenHeight / 2, 1) << *g;
        // Each side is the program's own or the most the screen has room
        // for: one pixel more would not fit.
        const bool widest = client.width == kGridspin.clientWidth ||
                            (client.width + 1) * c.zoom + g->left + g->right > kScreenWidth;
        const bool highest = client.height == kGridspin.clientHeight ||
                             (client.height + 1) * c.zoom + g->top + g->bottom > kScreenHeight;
        EXPECT_TRUE(widest && highest) << said->line << "; " << *g;

        const Image expected = zoomed(frameAt(kGridspin.name, 40, client), c.zoom);
        Image shot;
        eventually([&] {
            shot = screenshot(*server, window);
            return shot == expected;
        });
        EXPECT_EQ(difference(shot, expected), "same");
    }
}

// Zoomed in while maximised, the window stays as the manager made it and
// the client area becomes what it holds at the new zoom, its picture
// centred in the pixels left over; restored, it takes the new zoom.
TEST_P(OnAScreen, CtrlPlusInAMaximisedWindowKeepsItMaximisedWithThePictureCentred) {
    if (!installed("wmctrl")) GTEST_SKIP() << "wmctrl is not installed";
    // Small enough to come back whole at 3x.
    const Size own{300, 200};
    ProgramInWindow program(kGridspin.name,
                            {{"PLATFORM_START", "40,paused"}, {"PLATFORM_CLIENT", "300x200"}},
                            *server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << program.errorOutput();
    ASSERT_EQ(
        runTool(*server, {"wmctrl", "-i", "-r", window, "-b", "add,maximized_vert,maximized_horz"})
            .exitCode,
        0);
    std::optional<Geometry> before;
    ASSERT_TRUE(eventually([&] {
        before = geometryOf(*server, window);
        return maximised(*server, window) && before && before->width > kScreenWidth - 10;
    }));

    press(window, "ctrl+plus");
    press(window, "ctrl+plus");
    std::optional<ZoomSaid> said;
    ASSERT_TRUE(eventually([&] {
        said = zoomSaid(program);
        return said && said->zoom == 3;
    })) << program.errorOutput();
    EXPECT_NE(said->line.find("maximised"), std::string::npos) << said->line;
    EXPECT_TRUE(maximised(*server, window));
    const std::optional<Geometry> after = geometryOf(*server, window);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->x, before->x);
    EXPECT_EQ(after->y, before->y);
    EXPECT_EQ(after->width, before->width);
    EXPECT_EQ(after->height, before->height);
    const Size client{after->width / 3, after->height / 3};
    EXPECT_EQ(said->client, client) << said->line;

    const Image expected = zoomed(frameAt(kGridspin.name, 40, client), 3);
    const Place corner{(after->width % 3) / 2, (after->height % 3) / 2};
    Image picture;
    eventually([&] {
        picture = cropped(screenshot(*server, window), corner, expected.width, expected.height);
        return picture == expected;
    });
    EXPECT_EQ(difference(picture, expected), "same");

    // Restored, the window comes back with its client area from before it
    // was maximised, at the new zoom, wholly on the screen.
    ASSERT_EQ(runTool(*server,
                      {"wmctrl", "-i", "-r", window, "-b", "remove,maximized_vert,maximized_horz"})
                  .exitCode,
              0);
    std::optional<Geometry> restored;
    const auto fitted = [&](const Geometry& g) {
        return g.width == 3 * own.width && g.height == 3 * own.height;
    };
    EXPECT_TRUE(eventually([&] {
        restored = geometryOf(*server, window);
        return restored && !maximised(*server, window) && fitted(*restored) &&
               restored->whollyOnTheScreen();
    })) << (restored ? ::testing::PrintToString(*restored) : "no geometry");
}

// Each Ctrl with + that fits is carried out; the one beyond is refused with
// a line, and the window stays as large as the last that fitted.
TEST_P(OnAScreen, CtrlPlusBeyondWhatFitsTheScreenIsRefused) {
    ProgramInWindow program(kGridspin.name, {{"PLATFORM_START", "0,paused"}}, *server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << program.errorOutput();
    for (int press = 0; press < 3; ++press) this->press(window, "ctrl+plus");
    ASSERT_TRUE(eventually([&] {
        return program.errorOutput().find("zoom 4x does not fit the 1920 x 1080 work area") !=
               std::string::npos;
    })) << program.errorOutput();
    const std::optional<ZoomSaid> said = zoomSaid(program);
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(said->zoom, 3) << program.errorOutput();
    std::optional<Geometry> g;
    EXPECT_TRUE(eventually([&] {
        g = geometryOf(*server, window);
        return g && g->width == said->client.width * 3 && g->height == said->client.height * 3;
    })) << said->line;
    ASSERT_TRUE(g.has_value());
    EXPECT_TRUE(g->whollyOnTheScreen()) << *g;
}

// Paused, a window uncovered shows its last frame again without asking the
// program to paint: the clover, which turns on every paint, stays as it
// was. The cover's colour would stay where it lay if nothing were shown
// again, and a turned clover would differ.
TEST_P(OnAScreen, APausedCloverUncoveredDoesNotTurn) {
    for (const int zoom : {1, 2}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        const auto runDir = dir / ("zoom-" + std::to_string(zoom));
        std::filesystem::create_directories(runDir);
        ProgramInWindow program(
            kCloverspin.name,
            {{"PLATFORM_START", "40,paused"}, {"PLATFORM_ZOOM", std::to_string(zoom)}}, *server,
            runDir);
        const std::string window = program.waitForWindow();
        ASSERT_FALSE(window.empty()) << program.errorOutput();
        ASSERT_TRUE(eventually([&] {
            return program.errorOutput().find("clock started: tick 40") != std::string::npos;
        })) << program.errorOutput();
        // The picture once it has settled (a window cut to fit the screen
        // is painted again at its size).
        std::optional<Geometry> g;
        Image still;
        ASSERT_TRUE(eventually([&] {
            g = geometryOf(*server, window);
            if (!g) return false;
            const Image first = onScreen(window);
            std::this_thread::sleep_for(300ms);
            still = onScreen(window);
            return !still.pixels.empty() && still == first;
        }));
        // At 1x nothing is cut to fit: the picture is tick 40's.
        if (zoom == 1) {
            EXPECT_EQ(difference(still, frameAt(kCloverspin.name, 40, {584, 561})), "same");
        }

        {
            CoveringWindow cover(server->display(), g->x + g->width / 4, g->y + g->height / 4,
                                 g->width / 2, g->height / 2, 0xFF00FF);
            ASSERT_TRUE(cover.shown());
            EXPECT_TRUE(eventually([&] { return !(onScreen(window) == still); }))
                << "the cover never showed";
        }
        Image uncovered;
        eventually([&] {
            uncovered = onScreen(window);
            return uncovered == still;
        });
        EXPECT_EQ(difference(uncovered, still), "same");
        // Nothing comes after: the clock is paused.
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(difference(onScreen(window), still), "same");
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, OnAScreen, ::testing::Values(Manager::Evilwm, Manager::Openbox),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

}  // namespace
