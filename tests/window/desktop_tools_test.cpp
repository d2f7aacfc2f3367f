// The window as the desktop's own tools see it on X11: found by its
// caption whatever the tool's locale, with the layer's icon, and the
// memory a large window took given back once it is small again.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "program_run.h"
#include "programs_table.h"
#include "test_dir.h"
#include "x_session.h"

namespace {

using namespace window_test;
using Manager = XServer::Manager;
using testing_support::kCloverspin;
using testing_support::kGridspin;
using testing_support::kMeshtilt;
using testing_support::kWavetilt;

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
        dir = testing_support::currentTestDir();
    }

    std::filesystem::path dir;
};

struct Program {
    const char* name;
    const char* caption;  // UTF-8
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

class EveryCaption : public DesktopTest, public ::testing::WithParamInterface<Program> {};

INSTANTIATE_TEST_SUITE_P(OnX11, EveryCaption,
                         ::testing::Values(Program{kGridspin.name, kGridspin.caption},
                                           Program{kMeshtilt.name, kMeshtilt.caption},
                                           Program{kWavetilt.name, kWavetilt.caption},
                                           Program{kCloverspin.name, kCloverspin.caption}),
                         [](const auto& info) { return std::string(info.param.name); });

// WM_NAME is what ICCCM tools read: it must be of a type they convert
// (here STRING, Latin-1, since every caption has a Latin-1 form), so that
// xdotool finds the window by its whole caption and xprop shows it, in the
// C locale as in a UTF-8 one.
TEST_P(EveryCaption, ToolsFindTheWindowByItsCaptionInAnyLocale) {
    XServer server(Manager::Evilwm, dir);
    ASSERT_FALSE(server.display().empty());
    ProgramInWindow program(GetParam().name, {{"PLATFORM_FAIL", "SetTimer"}}, server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << "no window appeared";
    const std::string caption = GetParam().caption;

    for (const char* locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
        SCOPED_TRACE(locale);
        const ToolRun found = runTool(server, {"xdotool", "search", "--name", caption}, {locale});
        EXPECT_EQ(found.output, window + "\n");
        const ToolRun listed = runTool(server, {"wmctrl", "-l"}, {locale});
        EXPECT_NE(listed.output.find(" " + caption + "\n"), std::string::npos) << listed.output;
    }
    const ToolRun name =
        runTool(server, {"xprop", "-id", window, "WM_NAME", "WM_ICON_NAME"}, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(name.output, "WM_NAME(STRING) = \"" + caption + "\"\nWM_ICON_NAME(STRING) = \"" +
                               caption + "\"\n");
}

// _NET_WM_ICON as 32-bit items: width, height, then the pixels, for each
// size in turn.
std::vector<unsigned long> iconProperty(const XServer& server, const std::string& window) {
    const ToolRun read = runTool(server, {"xprop", "-id", window, "-notype", "-f", "_NET_WM_ICON",
                                          "32c", " $0+\n", "_NET_WM_ICON"});
    std::vector<unsigned long> items;
    std::istringstream words(read.output);
    for (std::string word; words >> word;) {
        if (!word.empty() && word.back() == ',') word.pop_back();
        if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))
            items.push_back(std::stoul(word));
    }
    return items;
}

// The sizes an icon property holds, or an empty list for a malformed one.
std::vector<unsigned long> iconSizes(const std::vector<unsigned long>& items) {
    std::vector<unsigned long> sizes;
    for (std::size_t at = 0; at + 2 <= items.size();) {
        const unsigned long width = items[at];
        const unsigned long height = items[at + 1];
        if (width != height || at + 2 + width * height > items.size()) return {};
        sizes.push_back(width);
        at += 2 + width * height;
    }
    return sizes;
}

TEST_F(DesktopTest, TheWindowHasTheLayersIconUnlessLoadingItFailed) {
    struct Case {
        const char* what;
        const char* failing;
        std::vector<unsigned long> sizes;
    };
    const Case cases[] = {
        {"the class names the application icon", "SetTimer", {16, 24, 32, 48, 64, 128}},
        {"LoadIconA failed, so the class has none", "SetTimer,LoadIconA", {}},
    };
    XServer server(Manager::Evilwm, dir);
    ASSERT_FALSE(server.display().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto runDir = dir / c.failing;
        std::filesystem::create_directories(runDir);
        ProgramInWindow program("gridspin", {{"PLATFORM_FAIL", c.failing}}, server, runDir);
        const std::string window = program.waitForWindow();
        ASSERT_FALSE(window.empty()) << "no window appeared";
        const auto items = iconProperty(server, window);
        EXPECT_EQ(iconSizes(items), c.sizes);
        if (!c.sizes.empty()) {
            // The first pixel of the 16 x 16 image is a transparent corner,
            // the middle one opaque.
            ASSERT_GT(items.size(), 2u + 16 * 16);
            EXPECT_EQ(items[2] >> 24, 0u);
            EXPECT_EQ(items[2 + 8 * 16 + 8] >> 24, 0xFFu);
        }
    }
}

// The resident memory of a process, in megabytes; -1 once it is gone.
double residentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
    return -1;
}

// The C library gives large buffers pages of their own, which go back when
// freed, but it raises that limit to the size of each such buffer freed
// (up to 32 MB): once a 20 MB framebuffer has gone, the next ones of that
// size come from the heap, whose freed memory it would keep. So the storm
// goes up to 20 MB frames twice, and up to 48 MB ones, mapped every time.
TEST_F(DesktopTest, AResizeStormGivesTheMemoryBackWhenTheWindowShrinks) {
#if PROGRAMS_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator keeps freed memory in quarantine; the optimised "
                    "build measures this";
#endif
    // Without a window manager each size is the one asked for, at once.
    XServer server(Manager::None, dir);
    ASSERT_FALSE(server.display().empty());
    ProgramInWindow program(kGridspin.name, {{"PLATFORM_FAIL", "SetTimer"}}, server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << "no window appeared";
    // Once the first frame is on screen the program holds all it holds
    // while idle.
    ASSERT_TRUE(
        eventually([&] { return screenshot(server, window).width == kGridspin.clientWidth; }));
    const double start = residentMegabytes(program.pid());
    ASSERT_GT(start, 0);

    struct Step {
        int width, height;
    };
    constexpr double kPerPixel = 4.0 / (1024 * 1024);
    constexpr double kNear = 10;  // megabytes above the start that count as back
    double peak = start;
    for (const Step step : {Step{2600, 2000}, Step{200, 150}, Step{2400, 2000}, Step{100, 100},
                            Step{4000, 3000}, Step{1, 1000}}) {
        SCOPED_TRACE(std::to_string(step.width) + " x " + std::to_string(step.height));
        ASSERT_EQ(runTool(server, {"xdotool", "windowsize", window, std::to_string(step.width),
                                   std::to_string(step.height)})
                      .exitCode,
                  0);
        const double frame = step.width * step.height * kPerPixel;
        if (frame > kNear) {
            // The framebuffer at least, less the first frame's, which has
            // gone (on Xvfb the X server reads the frame from the
            // framebuffer's own memory, so there is no second copy).
            EXPECT_TRUE(eventually([&] {
                peak = std::max(peak, residentMegabytes(program.pid()));
                return peak >= start + 0.9 * frame;
            })) << "peak "
                << peak << " MB from " << start << " MB";
        } else {
            double now = 0;
            EXPECT_TRUE(eventually([&] {
                now = residentMegabytes(program.pid());
                return now <= start + kNear;
            })) << now
                << " MB after the shrink, " << start << " MB at the start, peak " << peak << " MB";
        }
    }
    RecordProperty("start_mb", std::to_string(start));
    RecordProperty("peak_mb", std::to_string(peak));
    RecordProperty("end_mb", std::to_string(residentMegabytes(program.pid())));
}

// --help and --version are answered before the program starts: on
// standard output, exit code 0, and no window on a display that would
// give one (the settings are never read, so not even the trace starts).
TEST_F(DesktopTest, HelpAndVersionOpenNoWindowWithOrWithoutADisplay) {
    XServer server(Manager::Evilwm, dir);
    ASSERT_FALSE(server.display().empty());
    const std::string binary = (testing_support::programsDir() / kGridspin.name).string();
    const std::string trace = (dir / "trace.txt").string();
    struct Case {
        const char* argument;
        const char* says;  // what standard output must hold
    };
    const Case cases[] = {
        {"--help", "usage: gridspin [-h | --help | --version]"},
        {"--version", "gridspin 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const ToolRun shown = runTool(server, {binary, c.argument}, {"PLATFORM_TRACE=" + trace});
        EXPECT_EQ(shown.exitCode, 0);
        EXPECT_NE(shown.output.find(c.says), std::string::npos) << shown.output;
        EXPECT_FALSE(std::filesystem::exists(trace));
        // With no display the same, rather than a headless run without end.
        const ToolRun headless = runTool(server, {"env", "-u", "DISPLAY", binary, c.argument},
                                         {"PLATFORM_TRACE=" + trace});
        EXPECT_EQ(headless.exitCode, 0);
        EXPECT_EQ(headless.output, shown.output);
    }
    const ToolRun help = runTool(server, {binary, "--help"});
    for (const char* setting : {"PLATFORM_BACKEND", "PLATFORM_SCRIPT", "PLATFORM_RECORD"})
        EXPECT_NE(help.output.find(setting), std::string::npos) << setting;
    EXPECT_NE(help.output.find("man gridspin"), std::string::npos);
}

}  // namespace
