// The programs in a real desktop window, on an X server each test starts
// for itself: what the window shows and what it is called, closing and
// resizing it from outside, scripted sessions on it, its message box, which
// backend a run gets, and a display that goes away under a running program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "program_run.h"
#include "programs_table.h"
#include "test_dir.h"
#include "x_session.h"

namespace {

using namespace window_test;
using testing_support::framesOf;
using testing_support::kGridspin;
using testing_support::kMeshtilt;
using testing_support::kWavetilt;
using testing_support::programNamed;
using testing_support::runProgram;
using testing_support::scratchDir;
using Manager = XServer::Manager;

const std::string kUnregisterLine = "UnregisterClassA(\"Szkielet_WinAPI\", ";

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
        dir = testing_support::currentTestDir();
    }

    std::unique_ptr<XServer> startServer(Manager manager) {
        auto server = std::make_unique<XServer>(manager, dir);
        EXPECT_FALSE(server->display().empty()) << "the X server or window manager did not start";
        return server;
    }

    // A program's first frame as the headless backend draws it.
    Image headlessFrame(const std::string& program, const std::string& client = "") {
        const auto runDir = dir / ("headless" + client);
        std::filesystem::create_directories(runDir);
        std::map<std::string, std::string> settings{
            {"PLATFORM_SCRIPT", "capture " + (runDir / "frame.png").string()},
            {"PLATFORM_FAIL", "SetTimer"}};
        if (!client.empty()) settings["PLATFORM_CLIENT"] = client;
        const auto run = runProgram(program, settings, runDir);
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
        return readPng(runDir / "frame.png");
    }

    // Waits until the window shows `expected`; "same" or what it showed.
    static std::string showsEventually(const XServer& server, const std::string& window,
                                       const Image& expected) {
        Image shot;
        eventually([&] {
            shot = screenshot(server, window);
            return shot == expected;
        });
        return difference(shot, expected);
    }

    // What a user does with the keyboard, sent to the window once the
    // window manager has made it the active one.
    static void pressKeys(const XServer& server, const std::string& window,
                          const std::string& keys) {
        const ToolRun pressed =
            runTool(server, {"xdotool", "windowactivate", "--sync", window, "key", keys});
        EXPECT_EQ(pressed.exitCode, 0) << "xdotool could not press " << keys;
    }

    static void expectCleanEnd(ProgramInWindow& program) {
        const std::optional<int> exitCode = program.waitForExit();
        ASSERT_TRUE(exitCode.has_value()) << "the program did not end";
        EXPECT_EQ(*exitCode, 0) << program.errorOutput();
        // The last call, past any closing remarks ("# ...") of the trace.
        const auto trace = program.trace();
        const auto last = std::find_if(trace.rbegin(), trace.rend(), [](const std::string& line) {
            return !line.starts_with("#");
        });
        ASSERT_NE(last, trace.rend());
        EXPECT_TRUE(last->starts_with(kUnregisterLine)) << *last;
        EXPECT_TRUE(last->ends_with(" -> 1")) << *last;
    }

    std::filesystem::path dir;
};

std::string utf8Property(const XServer& server, const std::string& window,
                         const std::string& property) {
    // As bytes in hexadecimal, since xprop would escape what the locale
    // cannot show.
    const ToolRun read = runTool(
        server, {"xprop", "-id", window, "-notype", "-f", property, "8x", " $0+\n", property});
    std::string text;
    std::istringstream words(read.output);
    for (std::string word; words >> word;)
        if (word.starts_with("0x")) text += static_cast<char>(std::stoul(word, nullptr, 16));
    return text;
}

struct ProgramShown {
    const char* program;
    const char* caption;  // UTF-8
};

void PrintTo(const ProgramShown& shown, std::ostream* out) {
    *out << shown.program;
}

class EveryProgram : public WindowTest, public ::testing::WithParamInterface<ProgramShown> {};

INSTANTIATE_TEST_SUITE_P(InAWindow, EveryProgram,
                         ::testing::Values(ProgramShown{kGridspin.name, kGridspin.caption},
                                           ProgramShown{kMeshtilt.name, kMeshtilt.caption},
                                           ProgramShown{kWavetilt.name, kWavetilt.caption}),
                         [](const auto& info) { return std::string(info.param.program); });

// With its timer failing a grid program keeps its first frame for ever,
// however often the window system has it repainted. (cloverspin turns with
// every paint, so which of its frames a window shows depends on how often
// the window system exposes it.)
TEST_P(EveryProgram, ShowsTheHeadlessFrameUnderItsCaption) {
    const auto server = startServer(Manager::Evilwm);
    const Image expected = headlessFrame(GetParam().program);
    ASSERT_EQ(expected.width, programNamed(GetParam().program).clientWidth) << "no headless frame";
    ProgramInWindow program(GetParam().program, {{"PLATFORM_FAIL", "SetTimer"}}, *server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << "no window appeared";

    EXPECT_EQ(showsEventually(*server, window, expected), "same");
    EXPECT_EQ(utf8Property(*server, window, "_NET_WM_NAME"), GetParam().caption);
}

struct CloseWay {
    const char* name;
    const char* keys;
    const char* traceShows;  // the message that started the close
};

void PrintTo(const CloseWay& way, std::ostream* out) {
    *out << way.keys;
}

class ClosingFromOutside : public WindowTest, public ::testing::WithParamInterface<CloseWay> {};

// Ctrl+Alt+Escape is evilwm's key for closing the active window: it sends
// the window the close request every window manager sends (WM_DELETE_WINDOW).
// Alt+F4 reaches the program as keys, which DefWindowProcA turns into a close.
INSTANTIATE_TEST_SUITE_P(Ways, ClosingFromOutside,
                         ::testing::Values(CloseWay{"WindowManagersCloseRequest", "ctrl+alt+Escape",
                                                    "WM_SYSCOMMAND, 0xF060, 0x0)"},
                                           CloseWay{"AltF4", "alt+F4",
                                                    "WM_SYSKEYDOWN, 0x73, 0x203E0001)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ClosingFromOutside, EndsTheProgramAsAUserWould) {
    const auto server = startServer(Manager::Evilwm);
    ProgramInWindow program("gridspin", {}, *server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << "no window appeared";

    pressKeys(*server, window, GetParam().keys);
    expectCleanEnd(program);
    const auto trace = program.trace();
    EXPECT_NE(std::find_if(trace.begin(), trace.end(),
                           [&](const std::string& line) {
                               return line.starts_with("WndProc(") &&
                                      line.ends_with(GetParam().traceShows);
                           }),
              trace.end());
}

TEST_F(WindowTest, ResizedFromOutsideTheNextFrameIsCentredOnTheNewClientArea) {
    const auto server = startServer(Manager::Evilwm);
    const Image before = headlessFrame("gridspin");
    const Image after = headlessFrame("gridspin", "500x400");
    ProgramInWindow program("gridspin", {{"PLATFORM_FAIL", "SetTimer"}}, *server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << "no window appeared";
    ASSERT_EQ(showsEventually(*server, window, before), "same");

    EXPECT_EQ(runTool(*server, {"xdotool", "windowsize", window, "500", "400"}).exitCode, 0);
    EXPECT_EQ(showsEventually(*server, window, after), "same");

    pressKeys(*server, window, "ctrl+alt+Escape");
    expectCleanEnd(program);
    // The first paint after the WM_SIZE for 500 x 400 starts at the grid's
    // corner, 200 pixels up and left of the new centre (250, 200).
    const auto trace = program.trace();
    const auto sizes = testing_support::linesStartingWith(trace, "WndProc(0x100001, WM_SIZE");
    const auto resized =
        std::find(trace.begin(), trace.end(), "WndProc(0x100001, WM_SIZE, 0x0, 0x19001F4)");
    ASSERT_NE(resized, trace.end())
        << "no WM_SIZE for 500 x 400 among " << ::testing::PrintToString(sizes);
    const auto frames = framesOf({resized, trace.end()});
    ASSERT_FALSE(frames.empty()) << ::testing::PrintToString(sizes);
    ASSERT_FALSE(frames.front().empty());
    EXPECT_EQ(frames.front().front(), (testing_support::DrawCall{false, 50, 0}))
        << ::testing::PrintToString(sizes);
}

TEST_F(WindowTest, AScriptedSessionActsOnTheRealWindow) {
    const auto server = startServer(Manager::Evilwm);
    const std::string script = "ticks 3; resize 500 400; expose; capture ";
    const auto headlessDir = dir / "headless";
    std::filesystem::create_directories(headlessDir);
    const auto headless =
        runProgram("gridspin", {{"PLATFORM_SCRIPT", script + (headlessDir / "end.png").string()}},
                   headlessDir);
    ASSERT_EQ(headless.exitCode, 0) << headless.errorOutput;

    ProgramInWindow program("gridspin",
                            {{"PLATFORM_SCRIPT", script + (dir / "end.png").string()},
                             {"PLATFORM_CAPTURE", (dir / "frames").string()}},
                            *server, dir);
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "the session did not end";
    ASSERT_EQ(*exitCode, 0) << program.errorOutput();

    const Image end = readPng(dir / "end.png");
    EXPECT_EQ(end.width, 500);
    EXPECT_EQ(difference(end, readPng(headlessDir / "end.png")), "same");
    // Each presented frame was saved too; the last is the one captured.
    std::vector<std::filesystem::path> frames;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "frames"))
        frames.push_back(entry.path());
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(difference(readPng(*std::max_element(frames.begin(), frames.end())), end), "same");
}

// Without a window manager nobody can iconify a window.
TEST_F(WindowTest, AStepTheWindowSystemNeverCarriesOutEndsTheSessionWithAnError) {
    const auto server = startServer(Manager::None);
    ProgramInWindow program("gridspin", {{"PLATFORM_SCRIPT", "minimize"}}, *server, dir);
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "the session did not end";
    EXPECT_EQ(*exitCode, 2);
    EXPECT_EQ(program.errorOutput(),
              "gridspin: PLATFORM_SCRIPT: minimize: the window system did not carry it out within "
              "5 s\n");
}

TEST_F(WindowTest, TheErrorMessageBoxShowsOnTheDisplayAndClosesOnReturn) {
    const auto server = startServer(Manager::Evilwm);
    ProgramInWindow program("gridspin", {{"PLATFORM_FAIL", "RegisterClassA"}}, *server, dir);
    // The box is the only window the window manager manages.
    std::string box;
    eventually([&] {
        const ToolRun clients = runTool(*server, {"xprop", "-root", "_NET_CLIENT_LIST"});
        const std::size_t id = clients.output.find("0x");
        if (id != std::string::npos)
            box = clients.output.substr(id, clients.output.find_first_of(",\n", id) - id);
        return !box.empty();
    });
    ASSERT_FALSE(box.empty()) << "no message box appeared";
    EXPECT_EQ(runTool(*server, {"xprop", "-id", box, "-notype", "WM_NAME"}).output,
              "WM_NAME = \"Blad\"\n");

    pressKeys(*server, box, "Return");
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "the message box did not close";
    EXPECT_EQ(*exitCode, 0);
    const auto boxes = testing_support::linesStartingWith(program.trace(), "MessageBoxA(");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].ends_with(", \"Blad\", 0x10) -> 1")) << boxes[0];
}

// Nobody answers a box on the display in a scripted session: it goes to
// standard error and is answered at once, so the script goes on.
TEST_F(WindowTest, InAScriptedSessionTheMessageBoxIsAnsweredAtOnce) {
    const auto server = startServer(Manager::Evilwm);
    ProgramInWindow program("gridspin",
                            {{"PLATFORM_FAIL", "RegisterClassA"}, {"PLATFORM_SCRIPT", "ticks 1"}},
                            *server, dir);
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "the session waited on the message box";
    EXPECT_EQ(*exitCode, 0);
    EXPECT_EQ(program.errorOutput(), "Blad: Nie udalo si\xC4\x99 zarejestrowac klasy okna!\n");
    EXPECT_EQ(runTool(*server, {"xprop", "-root", "_NET_CLIENT_LIST"}).output.find("0x"),
              std::string::npos)
        << "a window was shown";
}

TEST_F(WindowTest, ByDefaultAReachableDisplayGetsTheWindow) {
    const auto server = startServer(Manager::Evilwm);
    // An empty setting counts as none.
    ProgramInWindow program("gridspin", {{"PLATFORM_BACKEND", ""}}, *server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << "no window appeared";
    pressKeys(*server, window, "ctrl+alt+Escape");
    expectCleanEnd(program);
}

TEST_F(WindowTest, ALostDisplayEndsTheProgramWithOneLine) {
    const auto server = startServer(Manager::None);
    ProgramInWindow program("gridspin", {}, *server, dir);
    ASSERT_FALSE(program.waitForWindow().empty()) << "no window appeared";

    server->kill();
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "the program did not end without its display";
    EXPECT_EQ(*exitCode, 1);
    EXPECT_EQ(program.errorOutput(), "gridspin: lost the display: the X connection to " +
                                         server->display() + " was broken\n");
}

// Runs with DISPLAY and WAYLAND_DISPLAY as given, restoring them after.
class DisplaySetting {
  public:
    explicit DisplaySetting(const char* display) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        if (display) setenv("DISPLAY", display, 1);
    }
    ~DisplaySetting() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct MissingDisplay {
    const char* what;
    const char* display;  // null: not set
    const char* error;
};

TEST(WithoutADisplay, AskingForTheWindowIsAOneLineErrorAndExitCode2) {
    const MissingDisplay cases[] = {
        {"not set", nullptr,
         "gridspin: PLATFORM_BACKEND: window: no display reachable (DISPLAY is not set)\n"},
        {"no server there", ":4093",
         "gridspin: PLATFORM_BACKEND: window: no display reachable (cannot open "
         "DISPLAY=:4093)\n"},
    };
    for (const MissingDisplay& c : cases) {
        SCOPED_TRACE(c.what);
        const DisplaySetting display(c.display);
        const auto run =
            runProgram("gridspin", {{"PLATFORM_BACKEND", "window"}}, scratchDir("no-display"));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.errorOutput, c.error);
    }
}

TEST(WithoutADisplay, ByDefaultTheRunIsHeadless) {
    const DisplaySetting display(nullptr);
    // Headless shows message boxes on standard error.
    const auto run =
        runProgram("gridspin", {{"PLATFORM_BACKEND", ""}, {"PLATFORM_FAIL", "RegisterClassA"}},
                   scratchDir("default-headless"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorOutput, "Blad: Nie udalo si\xC4\x99 zarejestrowac klasy okna!\n");
}

// A display that turns the program away (a bad XAUTHORITY) gives the
// layer's one line and nothing of Xlib's own.
TEST_F(WindowTest, ADisplayThatRefusesTheProgramIsOneLine) {
    const std::string authority = (dir / "server-authority").string();
    const std::string add =
        "xauth -f '" + authority + "' add :0 . 0123456789abcdef0123456789abcdef >/dev/null 2>&1";
    ASSERT_EQ(std::system(add.c_str()), 0);
    XServer server(Manager::None, dir, authority);
    ASSERT_FALSE(server.display().empty());
    const std::string garbage = (dir / "garbage").string();
    std::ofstream(garbage) << "not an authority file";

    const DisplaySetting display(server.display().c_str());
    const char* saved = std::getenv("XAUTHORITY");
    const std::string savedValue = saved ? saved : "";
    setenv("XAUTHORITY", garbage.c_str(), 1);
    const auto run = runProgram("gridspin", {{"PLATFORM_BACKEND", "window"}}, dir);
    if (saved)
        setenv("XAUTHORITY", savedValue.c_str(), 1);
    else
        unsetenv("XAUTHORITY");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errorOutput,
              "gridspin: PLATFORM_BACKEND: window: no display reachable (cannot open DISPLAY=" +
                  server.display() + ")\n");
}

}  // namespace
