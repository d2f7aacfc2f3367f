// Starting, watching and ending the processes of a window test.
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "program_run.h"

extern char** environ;

namespace window_test {
namespace {

// The descriptor through which Xvfb names the display it chose.
constexpr int kDisplayFd = 3;

// The result borrows the strings' own buffers, so `words` must outlive it unchanged. posix_spawn
// finds the end of both lists by the closing null.
std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> result;
    for (auto& word : words) result.push_back(word.data());
    result.push_back(nullptr);
    return result;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            posix_spawn_file_actions_t& actions) {
    // Copies, because posix_spawnp takes pointers to writable characters. The pointer lists are
    // temporaries that live until the call returns, which is long enough.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment;
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, pointers(args).data(),
                     pointers(env).data()) != 0)
        return -1;
    return pid;
}

// Expects the status of a process that has ended, not one that is stopped. Exit code 3 gives 3,
// and a death by SIGKILL (9) gives 137.
int statusCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

bool xvfbInstalled() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/Xvfb").c_str(), X_OK) == 0) return true;
    return false;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tried before the clock is read, so it runs at least once even with a limit
    // of zero. A slow condition is not interrupted and can overrun the limit.
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const std::filesystem::path& output, int keepFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in the order they are added, so output is in place as 1
    // before 2 is made a copy of it. Sharing one open file also shares its offset, which keeps the
    // two streams from overwriting each other.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Duplicating onto itself would keep the close-on-exec flag.
    if (keepFd == kDisplayFd) fcntl(keepFd, F_SETFD, 0);
    // The copy made by dup2 loses close-on-exec, so it survives into the program while a `keepFd`
    // opened with that flag does not.
    if (keepFd >= 0 && keepFd != kDisplayFd)
        posix_spawn_file_actions_adddup2(&actions, keepFd, kDisplayFd);
    pid_ = spawn(argv, environment, actions);
    posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
    kill();
}

std::optional<int> Child::waitFor(std::chrono::milliseconds limit) {
    // A process can be reaped once, so the first status is kept and given again on later calls.
    // One that failed to start gives nothing, without waiting.
    if (status_ || pid_ < 0) return status_;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = statusCode(status);
            return status_;
        }
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

void Child::kill() {
    // Both checks matter: kill with pid -1 would signal every process the test may signal, and the
    // number of a reaped process may already belong to another.
    if (pid_ < 0 || status_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // This wait has no limit of its own; it relies on SIGKILL, which a process cannot catch or
    // ignore.
    waitpid(pid_, &status, 0);
    status_ = statusCode(status);
}

std::vector<std::string> cleanEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> environment;
    // What `extra` sets replaces the test's own value, since a process sees
    // the first of two entries with one name.
    const auto overridden = [&](std::string_view text) {
        return std::any_of(extra.begin(), extra.end(), [&](const std::string& setting) {
            // The equals sign is part of the prefix: "LANG=C" gives "LANG=", which leaves
            // "LANGUAGE=en" alone. A setting must therefore contain one.
            return text.starts_with(setting.substr(0, setting.find('=') + 1));
        });
    };
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("PLATFORM_") || text.starts_with("DISPLAY=") ||
            text.starts_with("WAYLAND_DISPLAY=") || overridden(text))
            continue;
        environment.emplace_back(text);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

XServer::XServer(Manager manager, const std::filesystem::path& dir,
                 const std::filesystem::path& authority, const std::vector<std::string>& options) {
    int fds[2];
    // Close-on-exec keeps both ends out of other programs; Child passes on just the write end. On
    // failure `display_` stays empty, which is how callers learn of it.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<std::string> command{"Xvfb",      "-displayfd",  std::to_string(kDisplayFd),
                                     "-nolisten", "tcp",         "-screen",
                                     "0",         "1280x1024x24"};
    if (!authority.empty()) command.insert(command.end(), {"-auth", authority.string()});
    command.insert(command.end(), options.begin(), options.end());
    // Xvfb starts afresh whenever its last client leaves, the pointer back
    // in the middle of the screen: what one tool did must last until the
    // next one connects.
    command.push_back("-noreset");
    server_ = std::make_unique<Child>(command, cleanEnvironment({}), dir / "xvfb.log", fds[1]);
    // With our copy closed, an Xvfb that dies early ends the pipe and the loop below stops at once
    // instead of waiting out the limit.
    close(fds[1]);
    // Xvfb writes the number once it accepts connections.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    // The limit of 20000 ms applies to each byte, not to the whole number. "99" and a newline make
    // display ":99"; a timeout or an early end keeps what has come so far.
    while (poll(&ready, 1, static_cast<int>(kPatience.count())) == 1) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) return;
    // Set before the manager starts, since startManager and runTool both read it.
    display_ = ":" + number;
    if (manager != Manager::None) {
        startManager(manager, dir);
        // A manager that follows the EWMH convention sets this property on the root window once it
        // is in charge. If it does not appear in time, the display is cleared so that the whole
        // session counts as not started.
        const bool managing = eventually([&] {
            return runTool(*this, {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"})
                       .output.find("window id") != std::string::npos;
        });
        if (!managing) display_.clear();
    }
}

XServer::~XServer() {
    // The manager goes before the server it depends on. Child::kill does nothing the second time,
    // so the members' own destructors do no harm afterwards.
    if (manager_) manager_->kill();
    if (server_) server_->kill();
}

void XServer::kill() {
    // The Child object stays, so serverPid and display keep their values after the server has
    // ended.
    if (server_) server_->kill();
}

void XServer::startManager(Manager manager, const std::filesystem::path& dir) {
    // evilwm's default font is not among the core fonts Xvfb has.
    std::vector<std::string> command{"evilwm", "-fn", "fixed"};
    if (manager == Manager::Openbox) command = {"openbox", "--sm-disable"};
    manager_ = std::make_unique<Child>(command, cleanEnvironment({"DISPLAY=" + display_}),
                                       dir / (command[0] + ".log"));
}

void XServer::stopManager() {
    manager_.reset();
}

ToolRun runTool(const XServer& server, const std::vector<std::string>& argv,
                const std::vector<std::string>& extra) {
    ToolRun run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return run;
    // timeout sends SIGTERM after 15 seconds and SIGKILL 2 seconds later, which also bounds the
    // read and the wait below.
    std::vector<std::string> command{"timeout", "-k", "2", "15"};
    command.insert(command.end(), argv.begin(), argv.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> environment{"DISPLAY=" + server.display()};
    environment.insert(environment.end(), extra.begin(), extra.end());
    const pid_t pid = spawn(command, cleanEnvironment(environment), actions);
    posix_spawn_file_actions_destroy(&actions);
    // The read loop ends when no write end is left open, and ours would keep it waiting forever.
    close(fds[1]);
    char buffer[65536];
    // Output is drained before the process is waited for. A picture of the 1280 x 1024 screen at 4
    // bytes a pixel is over 5 MB, far more than a pipe holds, so waiting first would leave both
    // sides stuck.
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, got);
    close(fds[0]);
    if (pid < 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = statusCode(status);
    return run;
}

namespace {

std::vector<std::string> programEnvironment(std::map<std::string, std::string>& settings,
                                            const std::vector<std::string>& display,
                                            const std::filesystem::path& dir) {
    // Presence counts, not content: a setting the caller gave as empty stays empty.
    if (!settings.count("PLATFORM_TRACE"))
        settings["PLATFORM_TRACE"] = (dir / "trace.txt").string();
    if (!settings.count("PLATFORM_BACKEND")) settings["PLATFORM_BACKEND"] = "window";
    std::vector<std::string> extra = display;
    for (const auto& [name, value] : settings) extra.push_back(name + "=" + value);
    return cleanEnvironment(extra);
}

}  // namespace

ProgramInWindow::ProgramInWindow(const std::string& program,
                                 std::map<std::string, std::string> settings, const XServer& server,
                                 const std::filesystem::path& dir)
    : ProgramInWindow(program, std::move(settings), {"DISPLAY=" + server.display()}, dir) {
    // The program is already running by now. Just the address is kept, so `server` must outlive
    // this object.
    server_ = &server;
}

// Members are initialised in the order the class declares them, so both paths are ready before
// `child_` starts the program. `tracePath_` applies the same default that programEnvironment puts
// into `settings`.
ProgramInWindow::ProgramInWindow(const std::string& program,
                                 std::map<std::string, std::string> settings,
                                 const std::vector<std::string>& display,
                                 const std::filesystem::path& dir)
    : server_(nullptr),
      tracePath_(settings.count("PLATFORM_TRACE") ? settings["PLATFORM_TRACE"]
                                                  : (dir / "trace.txt").string()),
      errorPath_(dir / "stderr.txt"),
      child_({(testing_support::programsDir() / program).string()},
             programEnvironment(settings, display, dir), errorPath_) {}

std::string ProgramInWindow::waitForWindow() {
    std::string window;
    if (!server_) return window;
    eventually([&] {
        const ToolRun found = runTool(
            *server_, {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid())});
        // One id is kept where several windows match: "41\n42\n" gives "41". No output gives an
        // empty string, so the search is tried again, and after the limit that is what the caller
        // gets.
        window = found.output.substr(0, found.output.find('\n'));
        return !window.empty();
    });
    return window;
}

std::vector<std::string> ProgramInWindow::trace() const {
    return testing_support::readLines(tracePath_);
}

std::string ProgramInWindow::errorOutput() const {
    return testing_support::fileContents(errorPath_);
}

}  // namespace window_test
