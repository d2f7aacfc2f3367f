// The programs on Wayland, in weston nested in an X server of the test's
// own: the window's pixels as the compositor puts them on screen, the
// title bar that libdecor draws for it and its close button, a scripted
// minimise, and compositors the layer cannot use.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "program_run.h"
#include "programs_table.h"
#include "test_dir.h"
#include "wayland_session.h"
#include "x_session.h"

namespace {

using namespace window_test;
using testing_support::runProgram;

const std::string kUnregisterLine = "UnregisterClassA(\"Szkielet_WinAPI\", ";

class WaylandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!westonInstalled()) GTEST_SKIP() << "weston is not installed (./test installs it)";
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
        dir = testing_support::currentTestDir();
    }

    std::unique_ptr<Weston> startWeston(Weston::Backend backend = Weston::Backend::NestedInX) {
        auto weston = std::make_unique<Weston>(backend, dir);
        EXPECT_TRUE(weston->started()) << "weston did not start:\n" << weston->log();
        return weston;
    }

    // The frames the headless backend draws for the first paint and for
    // each of `exposures` exposes after it.
    std::vector<Image> headlessFrames(const std::string& program, int exposures) {
        const auto runDir = dir / "headless";
        std::filesystem::create_directories(runDir);
        std::string script = "ticks 0";
        for (int i = 0; i < exposures; ++i) script += "; expose";
        const auto run = runProgram(program,
                                    {{"PLATFORM_SCRIPT", script},
                                     {"PLATFORM_FAIL", "SetTimer"},
                                     {"PLATFORM_CAPTURE", (runDir / "frames").string()}},
                                    runDir);
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
        std::vector<Image> frames;
        for (int i = 1; i <= exposures + 1; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06d.png", i);
            frames.push_back(readPng(runDir / "frames" / name));
        }
        return frames;
    }

    // Keeps a screenshot for whoever reads a failure.
    std::string savedShot(const Image& shot) {
        const auto file = dir / ("shot-" + std::to_string(++shots_) + ".png");
        return writePng(shot, file) ? "see " + file.string() : "(the screenshot was not saved)";
    }

    std::filesystem::path dir;

  private:
    int shots_ = 0;
};

// libdecor's title bar: 24 pixels high, right above the frame, and its
// buttons 32 pixels wide each.
constexpr int kTitleHeight = 24;
constexpr int kButtonWidth = 32;

struct TitleBar {
    int left, top, width;
};

// The bar's own colour covers most of it, and the caption, centred, puts
// letters much lighter than that into its middle half.
bool hasCaptionText(const Image& shot, const TitleBar& bar) {
    if (bar.top < 0 || bar.left < 0 || bar.left + bar.width > shot.width) return false;
    std::map<std::uint32_t, int> counts;
    for (int y = bar.top; y < bar.top + kTitleHeight; ++y)
        for (int x = bar.left + bar.width / 4; x < bar.left + 3 * bar.width / 4; ++x)
            ++counts[shot.pixels[static_cast<std::size_t>(y) * shot.width + x]];
    const auto brightness = [](std::uint32_t pixel) {
        return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF);
    };
    const auto [barColour, barCount] = *std::max_element(
        counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
    int light = 0;
    for (const auto& [colour, count] : counts)
        if (brightness(colour) > brightness(barColour) + 300) light += count;
    const int area = kTitleHeight * (bar.width / 2);
    return barColour != Weston::kBackground && barCount > area / 2 && light > 100;
}

// Frames written so far; one still being written has a hidden name.
std::size_t filesIn(const std::filesystem::path& folder) {
    std::error_code error;
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); ++it)
        count += !it->path().filename().string().starts_with('.');
    return count;
}

struct Shown {
    const char* program;
    const char* caption;  // UTF-8
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.program;
}

class OnWeston : public WaylandTest, public ::testing::WithParamInterface<Shown> {};

INSTANTIATE_TEST_SUITE_P(Programs, OnWeston,
                         ::testing::Values(Shown{testing_support::kGridspin.name,
                                                 testing_support::kGridspin.caption},
                                           Shown{testing_support::kCloverspin.name,
                                                 testing_support::kCloverspin.caption}),
                         [](const auto& info) { return std::string(info.param.program); });

// cloverspin turns with every paint, and the compositor has the window
// repainted as it pleases: the frame on screen is the headless one of the
// same number of paints, which the window's own captures count.
TEST_P(OnWeston, ShowsTheHeadlessFrameUnderATitleBarWhoseCloseButtonEndsIt) {
    const auto weston = startWeston();
    ASSERT_TRUE(weston->started());
    const XServer& x = *weston->xserver();
    constexpr int kExposures = 5;
    const std::vector<Image> expected = headlessFrames(GetParam().program, kExposures);
    ASSERT_GT(expected.front().width, 0) << "no headless frame";

    const auto frames = dir / "frames";
    ProgramInWindow program(GetParam().program,
                            {{"PLATFORM_FAIL", "SetTimer"}, {"PLATFORM_CAPTURE", frames.string()}},
                            weston->clientEnvironment(), dir);
    Image root;
    std::optional<Place> place;
    std::size_t painted = 0;
    eventually([&] {
        painted = filesIn(frames);
        if (painted == 0 || painted > expected.size()) return false;
        root = screenshot(x, "-root");
        place = find(root, expected[painted - 1]);
        return place.has_value() && filesIn(frames) == painted;
    });
    ASSERT_TRUE(place.has_value()) << "after " << painted << " paints the screen shows no "
                                   << "headless frame:\n"
                                   << savedShot(root) << "\n"
                                   << program.errorOutput();
    const int width = expected.front().width;

    // libdecor draws the bar once the compositor has configured the window,
    // which may be after the first frame is on screen: a dark bar as wide as
    // the frame right above it, with the caption in light letters in the
    // middle (the buttons are at the right end).
    const TitleBar bar{place->x, place->y - kTitleHeight, width};
    ASSERT_TRUE(eventually([&] {
        root = screenshot(x, "-root");
        return hasCaptionText(root, bar);
    })) << "no title bar with a caption above the frame:\n"
        << savedShot(root);
    EXPECT_EQ(find(root, expected[painted - 1]).has_value(), true) << "the frame moved";
    // The caption the bar shows is the one the compositor was given. The
    // log names the client by its address, which says whose events are
    // whose further on.
    const std::string log = weston->log();
    const std::size_t title = log.find("set_title(\"" + std::string(GetParam().caption) + "\")");
    ASSERT_NE(title, std::string::npos) << "the compositor was not given the caption";
    const std::size_t client = log.rfind("client ", title);
    const std::string clientName = log.substr(client, log.find(' ', client + 7) - client);

    // The close button is the last of the bar's, at its right end. The
    // click goes once the compositor has told the program that the pointer
    // is over its window: a press before that would find no button.
    const auto pointerEntered = [&] {
        const std::string now = weston->log();
        for (std::size_t at = now.find(clientName + " ev wl_pointer@"); at != std::string::npos;
             at = now.find(clientName + " ev wl_pointer@", at + 1))
            if (now.compare(now.find('.', at), 7, ".enter(") == 0) return true;
        return false;
    };
    EXPECT_TRUE(
        weston->movePointer(place->x + width - kButtonWidth / 2, place->y - kTitleHeight / 2));
    ASSERT_TRUE(eventually(pointerEntered)) << "the pointer never reached the window";
    EXPECT_EQ(runTool(x, {"xdotool", "click", "1"}).exitCode, 0);
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "the close button did not end the program";
    EXPECT_EQ(*exitCode, 0) << program.errorOutput();
    const auto trace = program.trace();
    EXPECT_FALSE(
        testing_support::linesStartingWith(trace, "WndProc(0x100001, WM_SYSCOMMAND, 0xF060")
            .empty());
    const auto last = std::find_if(trace.rbegin(), trace.rend(),
                                   [](const std::string& line) { return !line.starts_with("#"); });
    ASSERT_NE(last, trace.rend());
    EXPECT_TRUE(last->starts_with(kUnregisterLine) && last->ends_with(" -> 1")) << *last;
}

// Wayland has no minimised state for a client to see, so the step is the
// request made; the layer's window is minimised from then on.
TEST_F(WaylandTest, AScriptedMinimizeIsTheRequestMade) {
    const auto weston = startWeston();
    ASSERT_TRUE(weston->started());
    ProgramInWindow program("gridspin", {{"PLATFORM_SCRIPT", "ticks 1; minimize; ticks 2"}},
                            weston->clientEnvironment(), dir);
    const auto begun = std::chrono::steady_clock::now();
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "the session did not end";
    EXPECT_EQ(*exitCode, 0) << program.errorOutput();
    EXPECT_EQ(program.errorOutput(), "");
    // Well within the 5 s the window system is given for a step it confirms.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(4));
    const auto trace = program.trace();
    const auto minimized =
        std::find(trace.begin(), trace.end(), "WndProc(0x100001, WM_SIZE, 0x1, 0x0)");
    ASSERT_NE(minimized, trace.end()) << "no WM_SIZE for SIZE_MINIMIZED";
    // Minimised, the window gets its timer messages and no paint.
    const std::vector<std::string> after(minimized, trace.end());
    EXPECT_EQ(testing_support::linesStartingWith(after, "WndProc(0x100001, WM_TIMER").size(), 2u);
    EXPECT_TRUE(testing_support::linesStartingWith(after, "BeginPaint(").empty());
}

// A client area with an empty side and a window shown hidden that the
// user restores end as they do headless, though a compositor has no empty
// windows and never shows a hidden one by itself.
TEST_F(WaylandTest, ScriptedStepsAWindowCannotDoItsWayEndAsTheyDoHeadless) {
    const auto weston = startWeston();
    ASSERT_TRUE(weston->started());
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        std::string traceShows;
    };
    const Case cases[] = {
        {"resize 0 0",
         {{"PLATFORM_SCRIPT", "ticks 1; resize 0 0; resize 5 0; ticks 1"}},
         "WndProc(0x100001, WM_SIZE, 0x0, 0x5)"},
        {"restore of a hidden window",
         {{"PLATFORM_SCRIPT", "restore; ticks 1"}, {"PLATFORM_SHOW", "hidden"}},
         "BeginPaint("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto runDir = dir / c.what;
        std::filesystem::create_directories(runDir);
        ProgramInWindow program("gridspin", c.settings, weston->clientEnvironment(), runDir);
        const std::optional<int> exitCode = program.waitForExit();
        ASSERT_TRUE(exitCode.has_value()) << "the session did not end";
        EXPECT_EQ(*exitCode, 0) << program.errorOutput();
        EXPECT_EQ(program.errorOutput(), "");
        const auto trace = program.trace();
        EXPECT_NE(
            std::find_if(trace.begin(), trace.end(),
                         [&](const std::string& line) { return line.starts_with(c.traceShows); }),
            trace.end());
    }
}

// A socket that takes connections and never says a word, as a compositor
// that hangs would.
class SilentCompositor {
  public:
    SilentCompositor() {
        std::string folder = "/tmp/silent-compositor-XXXXXX";
        if (!mkdtemp(folder.data())) return;
        folder_ = folder;
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder + "/wayland-silent";
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        listening_ = fd_ >= 0 &&
                     bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     listen(fd_, 4) == 0;
    }
    ~SilentCompositor() {
        if (fd_ >= 0) close(fd_);
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    bool listening() const { return listening_; }
    std::vector<std::string> clientEnvironment() const {
        return {"WAYLAND_DISPLAY=wayland-silent", "XDG_RUNTIME_DIR=" + folder_};
    }

  private:
    std::string folder_;
    int fd_ = -1;
    bool listening_ = false;
};

// SDL would die of a null pointer on a compositor without a seat and wait
// for ever on one that does not answer; the layer looks first. Asked for
// the window, the run ends with the reason; by default it is headless, as
// wherever no display can be used.
TEST_F(WaylandTest, ACompositorTheLayerCannotUseIsTurnedAwayWithItsReason) {
    const auto seatless = startWeston(Weston::Backend::Headless);
    ASSERT_TRUE(seatless->started());
    const SilentCompositor silent;
    ASSERT_TRUE(silent.listening());
    struct Case {
        const char* what;
        std::vector<std::string> display;
        const char* backend;
        int exitCode;
        std::string error;
    };
    const std::string prefix = "gridspin: PLATFORM_BACKEND: window: no display reachable (";
    const Case cases[] = {
        {"no seat", seatless->clientEnvironment(), "window", 2,
         prefix + "WAYLAND_DISPLAY=wayland-test: the compositor offers no input seat)\n"},
        {"no answer", silent.clientEnvironment(), "window", 2,
         prefix + "WAYLAND_DISPLAY=wayland-silent: the compositor did not answer within 5 s)\n"},
        {"no seat, no setting", seatless->clientEnvironment(), "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto runDir = dir / c.what;
        std::filesystem::create_directories(runDir);
        ProgramInWindow program("gridspin",
                                {{"PLATFORM_BACKEND", c.backend}, {"PLATFORM_SCRIPT", "ticks 1"}},
                                c.display, runDir);
        const std::optional<int> exitCode = program.waitForExit();
        ASSERT_TRUE(exitCode.has_value()) << "the program did not end";
        EXPECT_EQ(*exitCode, c.exitCode);
        EXPECT_EQ(program.errorOutput(), c.error);
    }
}

// With no way to draw (here: no EGL vendor, which SDL needs for a window
// on Wayland) the program does not run on unseen.
TEST_F(WaylandTest, AWindowThatCannotBeCreatedIsOneLineAndExitCode4) {
    const auto weston = startWeston();
    ASSERT_TRUE(weston->started());
    std::vector<std::string> display = weston->clientEnvironment();
    display.push_back("__EGL_VENDOR_LIBRARY_FILENAMES=/dev/null");
    ProgramInWindow program("gridspin", {{"PLATFORM_SCRIPT", "ticks 1"}}, display, dir);
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "the program did not end";
    EXPECT_EQ(*exitCode, 4);
    const std::string error = program.errorOutput();
    EXPECT_TRUE(error.starts_with("gridspin: window: cannot create the window: ")) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_TRUE(program.trace().back().starts_with("# exit 4")) << program.trace().back();
}

// The window in front of a class, on Wayland too: zoomed, each pixel is a
// 2 x 2 block of the compositor's output; the layer's Space pauses the
// program's clock and never reaches the program.
TEST_F(WaylandTest, AZoomedWindowAndTheClocksKeys) {
    const auto weston = startWeston();
    ASSERT_TRUE(weston->started());
    const XServer& x = *weston->xserver();
    const auto runDir = dir / "small";
    std::filesystem::create_directories(runDir);
    const auto headless = runProgram("gridspin",
                                     {{"PLATFORM_SCRIPT", "capture " + (runDir / "f.png").string()},
                                      {"PLATFORM_FAIL", "SetTimer"},
                                      {"PLATFORM_CLIENT", "200x150"}},
                                     runDir);
    ASSERT_EQ(headless.exitCode, 0) << headless.errorOutput;
    const Image small = readPng(runDir / "f.png");
    Image zoomed;
    zoomed.width = small.width * 2;
    zoomed.height = small.height * 2;
    zoomed.pixels.resize(static_cast<std::size_t>(zoomed.width) * zoomed.height);
    for (int y = 0; y < zoomed.height; ++y)
        for (int x2 = 0; x2 < zoomed.width; ++x2)
            zoomed.pixels[static_cast<std::size_t>(y) * zoomed.width + x2] =
                small.pixels[static_cast<std::size_t>(y / 2) * small.width + x2 / 2];

    ProgramInWindow program(
        "gridspin",
        {{"PLATFORM_ZOOM", "2"}, {"PLATFORM_CLIENT", "200x150"}, {"PLATFORM_FAIL", "SetTimer"}},
        weston->clientEnvironment(), dir);
    Image root;
    std::optional<Place> place;
    eventually([&] {
        root = screenshot(x, "-root");
        place = find(root, zoomed);
        return place.has_value();
    });
    ASSERT_TRUE(place.has_value()) << "no zoomed frame on the screen:\n" << savedShot(root);
    // The keys go to the window that has the keyboard: a click gives it.
    ASSERT_TRUE(weston->movePointer(place->x + 20, place->y + 20));
    EXPECT_EQ(runTool(x, {"xdotool", "click", "1"}).exitCode, 0);
    EXPECT_EQ(runTool(x, {"xdotool", "key", "space"}).exitCode, 0);
    EXPECT_TRUE(eventually([&] {
        return program.errorOutput().find("clock paused: tick ") != std::string::npos;
    })) << program.errorOutput()
        << "\n"
        << savedShot(root);
    EXPECT_EQ(runTool(x, {"xdotool", "key", "space"}).exitCode, 0);
    EXPECT_TRUE(eventually([&] {
        return program.errorOutput().find("clock resumed: tick ") != std::string::npos;
    })) << program.errorOutput();
}

}  // namespace
