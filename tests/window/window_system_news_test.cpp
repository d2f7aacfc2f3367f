// What the window system does to a running program that the program did
// not ask for, under two window managers (evilwm and openbox): a manager
// that starts beside it, its window destroyed or maximised from outside,
// its message box's child ended or interrupted, scripted steps a window
// manager carries out its own way, an X server that never answers, and
// something that is no X server where a display's socket is.
// None of it may kill, hang or silence the run.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "program_run.h"
#include "test_dir.h"
#include "x_session.h"

namespace {

using namespace window_test;
using Manager = XServer::Manager;

bool installed(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

const char* nameOf(Manager manager) {
    return manager == Manager::Openbox ? "openbox" : "evilwm";
}

bool hasLine(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(prefix); });
}

int countLines(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with(prefix);
    }));
}

std::vector<std::string> hiddenFiles(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path());
    return names;
}

// A GIF that giflib finished: its header and its trailer.
bool wholeGif(const std::filesystem::path& file) {
    const std::string bytes = testing_support::fileContents(file);
    return bytes.starts_with("GIF89a") && bytes.ends_with(";");
}

// The processes whose parent is `pid`.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/children");
    for (pid_t child; list >> child;) children.push_back(child);
    return children;
}

bool alive(pid_t pid) {
    // A zombie has no command line left.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("State:")) return line.find("Z (zombie)") == std::string::npos;
    return false;
}

class UnderAManager : public ::testing::TestWithParam<Manager> {
  protected:
    void SetUp() override {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
        if (!installed(nameOf(GetParam())))
            GTEST_SKIP() << nameOf(GetParam()) << " is not installed";
        dir = testing_support::currentTestDir();
    }

    std::unique_ptr<XServer> startServer(Manager manager) {
        auto server = std::make_unique<XServer>(manager, dir);
        EXPECT_FALSE(server->display().empty()) << "the X server or window manager did not start";
        return server;
    }

    std::filesystem::path dir;
};

INSTANTIATE_TEST_SUITE_P(Managers, UnderAManager,
                         ::testing::Values(Manager::Evilwm, Manager::Openbox),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

// The manager takes the screen over while the program maps its window and
// gives it the focus: every run still shows its window, ends by itself and
// leaves its trace whole.
TEST_P(UnderAManager, StartingBesideTheProgramLeavesEveryRunWhole) {
    XServer server(Manager::None, dir);
    ASSERT_FALSE(server.display().empty()) << "the X server did not start";
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto runDir = dir / std::to_string(run);
        std::filesystem::create_directories(runDir);
        // Who goes first alternates, and the other follows a little later
        // each time, so that the manager takes over at every moment of
        // the window's start.
        const auto pause = std::chrono::milliseconds(20 * (run / 2));
        std::optional<ProgramInWindow> started;
        const auto startProgram = [&] {
            started.emplace("gridspin",
                            std::map<std::string, std::string>{{"PLATFORM_SCRIPT", "ticks 25"}},
                            server, runDir);
        };
        if (run % 2) {
            server.startManager(GetParam(), runDir);
            std::this_thread::sleep_for(pause);
            startProgram();
        } else {
            startProgram();
            std::this_thread::sleep_for(pause);
            server.startManager(GetParam(), runDir);
        }
        ProgramInWindow& program = *started;
        EXPECT_FALSE(program.waitForWindow().empty()) << "no window appeared";
        const std::optional<int> exitCode = program.waitForExit();
        server.stopManager();
        ASSERT_TRUE(exitCode.has_value()) << "the program hung";
        EXPECT_EQ(*exitCode, 0) << program.errorOutput();
        EXPECT_EQ(program.errorOutput(), "");
        const auto trace = program.trace();
        ASSERT_FALSE(trace.empty()) << "no trace";
        EXPECT_EQ(trace.front(), "LoadIconA(NULL, 32512) -> 0x500001");
        EXPECT_EQ(trace.back(), "# exit 0, 0 GDI objects left");
    }
}

// Destroyed by another client, the window is to the program one the system
// closed: it gets the close, ends as after any close, and its trace and
// recording are whole.
TEST_P(UnderAManager, AWindowDestroyedFromOutsideIsClosed) {
    const auto server = startServer(GetParam());
    ProgramInWindow program("gridspin", {{"PLATFORM_RECORD", (dir / "run.gif").string()}}, *server,
                            dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << "no window appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(runTool(*server, {"xdotool", "windowclose", window}).exitCode, 0);
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "the program did not end";
    EXPECT_EQ(*exitCode, 0) << program.errorOutput();
    EXPECT_EQ(program.errorOutput(), "");
    const auto trace = program.trace();
    ASSERT_FALSE(trace.empty()) << "no trace";
    EXPECT_TRUE(hasLine(trace, "WndProc(0x100001, WM_SYSCOMMAND, 0xF060, 0x0)"));
    EXPECT_TRUE(hasLine(trace, "WndProc(0x100001, WM_DESTROY, 0x0, 0x0)"));
    EXPECT_EQ(trace.back(), "# exit 0, 0 GDI objects left");
    EXPECT_TRUE(wholeGif(dir / "run.gif"));
    EXPECT_TRUE(hiddenFiles(dir).empty());
}

// Maximised by the window manager at someone else's request, the window
// tells the program so.
TEST_P(UnderAManager, AWindowMaximisedFromOutsideIsMaximisedToTheProgram) {
    if (!installed("wmctrl")) GTEST_SKIP() << "wmctrl is not installed";
    const auto server = startServer(GetParam());
    ProgramInWindow program("gridspin", {}, *server, dir);
    const std::string window = program.waitForWindow();
    ASSERT_FALSE(window.empty()) << "no window appeared";
    EXPECT_EQ(
        runTool(*server, {"wmctrl", "-i", "-r", window, "-b", "add,maximized_vert,maximized_horz"})
            .exitCode,
        0);
    EXPECT_TRUE(eventually([&] {
        return runTool(*server, {"xprop", "-id", window, "_NET_WM_STATE"})
                   .output.find("MAXIMIZED_HORZ") != std::string::npos;
    }));
    // Time for the manager's news to reach the program; the trace is
    // finished by the signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    kill(program.pid(), SIGTERM);
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "the program did not end";
    EXPECT_EQ(*exitCode, 128 + SIGTERM) << program.errorOutput();
    EXPECT_TRUE(hasLine(program.trace(), "WndProc(0x100001, WM_SIZE, 0x2, "))
        << ::testing::PrintToString(
               testing_support::linesStartingWith(program.trace(), "WndProc(0x100001, WM_SIZE"));
}

// Steps a window manager carries out in its own way end as they do
// headless: a maximised window that fills the screen (and that a manager
// may call full-screen), a client area with an empty side, a window shown
// hidden that the user restores.
TEST_P(UnderAManager, ScriptedStepsEndAsTheyDoHeadless) {
    const auto server = startServer(GetParam());
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        std::string traceShows;
    };
    const Case cases[] = {
        {"maximize",
         {{"PLATFORM_SCRIPT", "ticks 1; maximize; ticks 1"}},
         "WndProc(0x100001, WM_SIZE, 0x2, "},
        {"maximize again",
         {{"PLATFORM_SCRIPT", "maximize; restore; maximize"}},
         "WndProc(0x100001, WM_SIZE, 0x2, "},
        {"resize 0 0",
         {{"PLATFORM_SCRIPT", "ticks 1; resize 0 0; resize 0 7; resize 5 0; ticks 1"}},
         "WndProc(0x100001, WM_SIZE, 0x0, 0x5)"},
        {"restore of a hidden window",
         {{"PLATFORM_SCRIPT", "restore; ticks 1"}, {"PLATFORM_SHOW", "hidden"}},
         "BeginPaint("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto runDir = dir / c.what;
        std::filesystem::create_directories(runDir);
        ProgramInWindow program("gridspin", c.settings, *server, runDir);
        const std::optional<int> exitCode = program.waitForExit();
        ASSERT_TRUE(exitCode.has_value()) << "the session did not end";
        EXPECT_EQ(*exitCode, 0) << program.errorOutput();
        EXPECT_EQ(program.errorOutput(), "");
        EXPECT_TRUE(hasLine(program.trace(), c.traceShows)) << ::testing::PrintToString(
            testing_support::linesStartingWith(program.trace(), "WndProc(0x100001, WM_SIZE"));
    }
}

// The message box is shown by a child process, which is the parent's in
// nothing but the box: destroyed from outside it ends without touching
// the parent's trace, interrupted with the parent it leaves the trace to
// the parent, and it ends when the parent is killed.
TEST_P(UnderAManager, TheMessageBoxsChildLeavesTheRunToItsParent) {
    const auto server = startServer(GetParam());
    // The box is the only window the window manager manages; its process
    // is the program's child.
    std::string box;
    const auto boxOf = [&](ProgramInWindow& program) {
        box.clear();
        eventually([&] {
            const ToolRun clients = runTool(*server, {"xprop", "-root", "_NET_CLIENT_LIST"});
            const std::size_t id = clients.output.find("0x");
            if (id != std::string::npos)
                box = clients.output.substr(id, clients.output.find_first_of(",\n", id) - id);
            return !box.empty();
        });
        const auto children = childrenOf(program.pid());
        return box.empty() || children.empty() ? -1 : children.front();
    };
    const std::map<std::string, std::string> failing{{"PLATFORM_FAIL", "RegisterClassA"}};

    {
        SCOPED_TRACE("the box destroyed from outside");
        const auto runDir = dir / "destroyed";
        std::filesystem::create_directories(runDir);
        ProgramInWindow program("gridspin", failing, *server, runDir);
        ASSERT_GT(boxOf(program), 0) << "no message box appeared";
        runTool(*server, {"xdotool", "windowclose", box});
        const std::optional<int> exitCode = program.waitForExit();
        ASSERT_TRUE(exitCode.has_value()) << "the program did not end";
        EXPECT_EQ(*exitCode, 0);
        const auto trace = program.trace();
        ASSERT_FALSE(trace.empty()) << "the trace was lost";
        EXPECT_EQ(trace.back(), "# exit 0, 0 GDI objects left");
        EXPECT_TRUE(hiddenFiles(runDir).empty());
    }
    {
        SCOPED_TRACE("Ctrl-C while the box is up");
        const auto runDir = dir / "interrupted";
        std::filesystem::create_directories(runDir);
        ProgramInWindow program("gridspin", failing, *server, runDir);
        const pid_t child = boxOf(program);
        ASSERT_GT(child, 0) << "no message box appeared";
        // The terminal sends it to both.
        kill(child, SIGINT);
        kill(program.pid(), SIGINT);
        const std::optional<int> exitCode = program.waitForExit();
        ASSERT_TRUE(exitCode.has_value()) << "the program did not end";
        EXPECT_EQ(*exitCode, 128 + SIGINT);
        const auto trace = program.trace();
        EXPECT_EQ(countLines(trace, "# exit"), 1) << ::testing::PrintToString(trace);
        EXPECT_EQ(countLines(trace, "LoadIconA("), 1);
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back(), "# exit 130 on SIGINT, 0 GDI objects left");
    }
    {
        SCOPED_TRACE("the program killed while the box is up");
        const auto runDir = dir / "terminated";
        std::filesystem::create_directories(runDir);
        ProgramInWindow program("gridspin", failing, *server, runDir);
        const pid_t child = boxOf(program);
        ASSERT_GT(child, 0) << "no message box appeared";
        kill(program.pid(), SIGTERM);
        ASSERT_TRUE(program.waitForExit().has_value()) << "the program did not end";
        EXPECT_TRUE(eventually([&] { return !alive(child); })) << "the box's child was left behind";
    }
}

// An X server that takes the connection and never answers: the program
// and the display probe give it as long as a Wayland compositor gets, then
// say so in one line.
TEST(SilentXServer, IsGivenUpOnWithOneLine) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    const auto dir = testing_support::currentTestDir();
    XServer server(Manager::None, dir);
    ASSERT_FALSE(server.display().empty()) << "the X server did not start";
    kill(server.serverPid(), SIGSTOP);
    const std::string expected =
        "no display answers (DISPLAY=" + server.display() + " did not answer within 5 s)";

    ProgramInWindow program("gridspin", {}, {"DISPLAY=" + server.display()}, dir);
    const std::optional<int> exitCode = program.waitForExit();
    const std::filesystem::path probe =
        testing_support::programsDir().parent_path() / "tools" / "display_probe";
    const auto probeOutput = dir / "probe.txt";
    Child prober({probe.string()}, cleanEnvironment({"DISPLAY=" + server.display()}), probeOutput);
    const std::optional<int> probeCode = prober.waitFor();
    kill(server.serverPid(), SIGCONT);

    ASSERT_TRUE(exitCode.has_value()) << "the program waited for ever";
    EXPECT_EQ(*exitCode, 1);
    EXPECT_EQ(program.errorOutput(), "gridspin: " + expected + "\n");
    ASSERT_TRUE(probeCode.has_value()) << "the probe waited for ever";
    EXPECT_EQ(*probeCode, 1);
    EXPECT_EQ(testing_support::fileContents(probeOutput), expected + "\n");
}

// A local display's socket, under its abstract name (where Xlib looks
// first), with something behind it that is no X server: it answers every
// connection at once with `reply`, then holds the connection or closes it.
class NotAnXServer {
  public:
    NotAnXServer(std::string reply, bool hangUp) : reply_(std::move(reply)), hangUp_(hangUp) {
        // A number far above those Xvfb takes for the other tests.
        for (int number = 700 + getpid() % 200; number < 1000 && fd_ < 0; ++number) {
            const std::string name = std::to_string(number);
            const std::string path = "/tmp/.X11-unix/X" + name;
            if (std::filesystem::exists(path) ||
                std::filesystem::exists("/tmp/.X" + name + "-lock"))
                continue;
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, path.data(), path.size());
            const auto length =
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                listen(fd, 8) == 0) {
                fd_ = fd;
                display_ = ":";
                display_ += name;
            } else {
                close(fd);
            }
        }
        if (fd_ >= 0) server_ = std::thread([this] { serve(); });
    }
    ~NotAnXServer() {
        stop_ = true;
        if (server_.joinable()) server_.join();
        if (fd_ >= 0) close(fd_);
    }
    // ":N"; empty when no number was free.
    const std::string& display() const { return display_; }

  private:
    void serve() {
        std::vector<int> held;
        while (!stop_) {
            pollfd wait{fd_, POLLIN, 0};
            if (poll(&wait, 1, 50) != 1) continue;
            const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            [[maybe_unused]] const ssize_t sent =
                send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            if (hangUp_)
                close(client);
            else
                held.push_back(client);
        }
        for (const int client : held) close(client);
    }

    std::string reply_;
    bool hangUp_;
    int fd_ = -1;
    std::string display_;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

// Xlib waits for ever on such an answer for the rest of a reply that never
// comes; the probe reads the first bytes itself and names the answer, at
// once, rather than calling the server silent after 5 s. Asked for the
// window, the run ends as where no display is reachable.
TEST(NotAnXServer, IsNamedAsSuchAndNotWaitedFor) {
    const auto dir = testing_support::currentTestDir();
    const std::string web = "HTTP/1.1 400 Bad Request\r\n\r\n";
    struct Case {
        const char* what;
        std::string reply;
        bool hangUp;
    };
    const Case cases[] = {
        {"a web server's answer, the connection held", web, false},
        {"a web server's answer, then closed", web, true},
        // An acceptance, as an X server gives it, of protocol version 10.
        {"another protocol version", std::string("\x01\x00\x0a\x00\x00\x00\x00\x00", 8), false},
    };
    const std::filesystem::path probe =
        testing_support::programsDir().parent_path() / "tools" / "display_probe";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NotAnXServer server(c.reply, c.hangUp);
        ASSERT_FALSE(server.display().empty()) << "no display number was free";
        const std::string why = "no display reachable (DISPLAY=" + server.display() +
                                " answers, but not in the X protocol)";

        const auto output = dir / "probe.txt";
        const auto started = std::chrono::steady_clock::now();
        Child prober({probe.string()}, cleanEnvironment({"DISPLAY=" + server.display()}), output);
        const std::optional<int> probeCode = prober.waitFor();
        ASSERT_TRUE(probeCode.has_value()) << "the probe waited for ever";
        EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
        EXPECT_EQ(*probeCode, 1);
        EXPECT_EQ(testing_support::fileContents(output), why + "\n");

        ProgramInWindow program("gridspin", {{"PLATFORM_SCRIPT", "ticks 1"}},
                                {"DISPLAY=" + server.display()}, dir);
        const std::optional<int> exitCode = program.waitForExit();
        ASSERT_TRUE(exitCode.has_value()) << "the program waited for ever";
        EXPECT_EQ(*exitCode, 2);
        EXPECT_EQ(program.errorOutput(), "gridspin: PLATFORM_BACKEND: window: " + why + "\n");
    }
}

}  // namespace
