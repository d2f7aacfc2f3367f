// The progress line of a long scripted session, end to end: on a terminal
// (a pseudo-terminal here) it appears once the run has taken a second and
// ends with the totals; with standard error in a file nothing is written.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "program_run.h"
#include "test_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::runProgram;

struct TerminalRun {
    int exitCode = -1;
    std::string screen;  // everything written to the terminal
};

// Runs the program with standard error (and output) on a new
// pseudo-terminal; `onProgress`, if given, is called once, with the
// program's process, as soon as the progress line has shown.
TerminalRun runOnTerminal(const std::string& program,
                          const std::map<std::string, std::string>& settings,
                          std::function<void(pid_t)> onProgress = {},
                          std::function<void(pid_t)> onStart = {}) {
    TerminalRun run;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return run;
    if (pid == 0) {
        for (char** entry = environ; *entry;) {
            if (std::strncmp(*entry, "PLATFORM_", 9) == 0) {
                const std::string name(*entry, std::strchr(*entry, '=') - *entry);
                unsetenv(name.c_str());
            } else {
                ++entry;
            }
        }
        for (const auto& [name, value] : settings) setenv(name.c_str(), value.c_str(), 1);
        const std::string path = (testing_support::programsDir() / program).string();
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (onStart) onStart(pid);
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            run.screen.append(buffer, static_cast<std::size_t>(got));
            if (onProgress && run.screen.find(" ticks, ") != std::string::npos) {
                onProgress(pid);
                onProgress = nullptr;
            }
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;  // the program closed the terminal's last end (EIO)
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

class Progress : public ::testing::Test {
  protected:
    void SetUp() override { dir = testing_support::currentTestDir(); }

    std::map<std::string, std::string> settings(long long ticks) const {
        // A tiny client area keeps each tick cheap, so that the run's
        // length is the count of ticks.
        return {{"PLATFORM_BACKEND", "headless"},
                {"PLATFORM_CLIENT", "8x8"},
                {"PLATFORM_SCRIPT", "ticks " + std::to_string(ticks)},
                {"PLATFORM_RECORD", (dir / "run.gif").string()},
                {"PLATFORM_TRACE", ""}};
    }

    // As many ticks as take this build on this machine about `seconds`.
    // Ticks that take at least `seconds`: the fastest of three samples
    // sets the rate, so that a run measured while the machine was busy
    // cannot come out shorter than the second the line waits for.
    long long ticksFor(double seconds) {
        constexpr long long kSample = 20000;
        double fastest = 1e9;
        for (int sample = 0; sample < 3; ++sample) {
            const auto start = std::chrono::steady_clock::now();
            const ProgramRun run = runProgram("meshtilt", settings(kSample), dir);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
            fastest = std::min(fastest, took.count());
        }
        return std::max<long long>(
            kSample, static_cast<long long>(kSample * seconds / std::max(fastest, 1e-3)));
    }

    fs::path dir;
};

TEST_F(Progress, ALongRunOnATerminalShowsItsProgressAndEndsWithTheTotal) {
    // The run is held still for more than the line's second once its
    // second frame is out, so that it is long enough however fast the
    // machine is at the moment; the frames are captured only to show that
    // moment. The first frame is painted before any tick, so the second is
    // the first that shows a tick counted (held after the first, the line
    // could truly say 0 ticks).
    const long long ticks = 20'000;
    auto held = settings(ticks);
    const fs::path captures = dir / "frames";
    held["PLATFORM_CAPTURE"] = captures.string();
    held.erase("PLATFORM_RECORD");
    const TerminalRun run = runOnTerminal("meshtilt", held, {}, [&](pid_t pid) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(captures / "frame-000002.png") &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        kill(pid, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        kill(pid, SIGCONT);
    });
    ASSERT_EQ(run.exitCode, 0) << run.screen;
    const std::string total = std::to_string(ticks);
    // The last line gives the totals: every tick, and the frames captured. The terminal turns its
    // newline into a carriage return and a newline.
    const std::size_t start = run.screen.rfind('\r', run.screen.size() - 3);
    ASSERT_NE(start, std::string::npos) << run.screen;
    const std::string last = run.screen.substr(start);
    const auto captured = std::distance(fs::directory_iterator(captures), fs::directory_iterator());
    EXPECT_EQ(last, "\rmeshtilt: " + total + " of " + total + " ticks, " +
                        std::to_string(captured) + " frames to " + captures.string() +
                        "/\x1b[K\r\n");
    // Before the end, the line was rewritten in place with fewer ticks.
    const std::string earlier = run.screen.substr(0, run.screen.size() - last.size());
    ASSERT_TRUE(earlier.starts_with("\rmeshtilt: ")) << earlier.substr(0, 200);
    EXPECT_EQ(earlier.find('\n'), std::string::npos) << "one line, rewritten in place";
    const long long first = std::atoll(earlier.c_str() + std::strlen("\rmeshtilt: "));
    EXPECT_GT(first, 0);
    EXPECT_LT(first, ticks);
    EXPECT_NE(earlier.find(" of " + total + " ticks, "), std::string::npos);
}

// The ticks run ahead to PLATFORM_START's are the session's first, and
// the line counts them among its totals.
TEST_F(Progress, TheTicksRunAheadToTheStartCountAmongTheSessions) {
    auto started = settings(5);
    started["PLATFORM_START"] = "50000";
    started.erase("PLATFORM_RECORD");
    // Held still well inside the run ahead, for longer than the line waits.
    const TerminalRun run = runOnTerminal("meshtilt", started, {}, [](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(pid, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        kill(pid, SIGCONT);
    });
    ASSERT_EQ(run.exitCode, 0) << run.screen;
    EXPECT_TRUE(run.screen.ends_with("\rmeshtilt: 50005 of 50005 ticks\x1b[K\r\n"))
        << run.screen.substr(run.screen.size() > 200 ? run.screen.size() - 200 : 0);
    EXPECT_NE(run.screen.find(" of 50005 ticks\x1b[K\r\nmeshtilt: clock started: tick 50000"),
              std::string::npos)
        << "the clock's line starts a line of its own";
}

TEST_F(Progress, NothingIsWrittenWhenStandardErrorIsAFile) {
    const ProgramRun run = runProgram("meshtilt", settings(ticksFor(1.5)), dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorOutput, "");
}

// An error during the run starts on a line of its own, not after the
// progress line's text.
TEST_F(Progress, AnErrorAfterTheLineStartsALineOfItsOwn) {
    // A run far too long to end by itself, whose capture folder is moved
    // away (in one step, while the run writes into it) once the line
    // shows: the next frame's capture fails.
    const fs::path frames = dir / "frames";
    auto failing = settings(1'000'000'000);
    failing["PLATFORM_CAPTURE"] = frames.string();
    const TerminalRun run =
        runOnTerminal("meshtilt", failing, [&](pid_t) { fs::rename(frames, dir / "moved"); });
    EXPECT_EQ(run.exitCode, 2);
    const std::string start =
        "\x1b[K\r\nmeshtilt: PLATFORM_CAPTURE: " + frames.string() + "/frame-";
    const std::size_t at = run.screen.rfind(start);
    ASSERT_NE(at, std::string::npos) << run.screen.substr(0, 400);
    EXPECT_TRUE(run.screen.ends_with(": No such file or directory\r\n")) << run.screen.substr(at);
    EXPECT_EQ(
        std::count(run.screen.begin() + static_cast<std::ptrdiff_t>(at), run.screen.end(), '\n'), 2)
        << "the error is not one line of its own";
}

// A run ended by a signal while the line shows ends the line, so that the
// shell's prompt starts on a line of its own.
TEST_F(Progress, ASignalEndsTheLine) {
    // A run far too long to end by itself, interrupted once the line shows.
    const TerminalRun run =
        runOnTerminal("meshtilt", settings(1'000'000'000), [](pid_t pid) { kill(pid, SIGINT); });
    EXPECT_EQ(run.exitCode, 128 + SIGINT);
    EXPECT_TRUE(run.screen.starts_with("\rmeshtilt: ")) << run.screen.substr(0, 200);
    // However far the line had been written when the signal came, the
    // terminal's one newline ends it.
    EXPECT_TRUE(run.screen.ends_with("\r\n"))
        << run.screen.substr(run.screen.size() > 200 ? run.screen.size() - 200 : 0);
    EXPECT_EQ(std::count(run.screen.begin(), run.screen.end(), '\n'), 1);
}

// A headless run with no script never ends by itself: on a terminal it
// says so in one line, with how to limit it, and then counts its ticks;
// with standard error in a file it says nothing.
TEST_F(Progress, AFreeHeadlessRunSaysItRunsUntilInterrupted) {
    const std::map<std::string, std::string> free{{"PLATFORM_BACKEND", "headless"},
                                                  {"PLATFORM_TRACE", ""}};
    const TerminalRun shown = runOnTerminal("gridspin", free, {}, [](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        kill(pid, SIGINT);
    });
    EXPECT_EQ(shown.exitCode, 128 + SIGINT);
    EXPECT_TRUE(shown.screen.starts_with(
        "gridspin: no display, so running headless until interrupted (Ctrl-C); "
        "PLATFORM_SCRIPT=\"ticks N\" ends the run after N ticks\r\n"))
        << shown.screen.substr(0, 300);
    EXPECT_NE(shown.screen.find(" ticks so far"), std::string::npos) << shown.screen.substr(0, 300);

    const auto started = testing_support::startProgram("gridspin", free, dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(started.pid, SIGINT);
    const ProgramRun quiet = testing_support::finishProgram(started);
    EXPECT_EQ(quiet.exitCode, 128 + SIGINT);
    EXPECT_EQ(quiet.errorOutput, "");
}

// The paths in the line are the user's bytes, shown as an error line shows
// them: a newline or an escape sequence in a name cannot break the line or
// work the terminal.
TEST_F(Progress, ThePathsInTheLineHaveTheirControlBytesEscaped) {
    auto named = settings(1'000'000'000);
    named["PLATFORM_RECORD"] = (dir / "a\nb\x1b[2J.gif").string();
    const TerminalRun run = runOnTerminal("meshtilt", named, [](pid_t pid) { kill(pid, SIGINT); });
    EXPECT_EQ(run.exitCode, 128 + SIGINT);
    EXPECT_NE(run.screen.find(" to " + dir.string() + "/a\\x0Ab\\x1B[2J.gif"), std::string::npos)
        << run.screen.substr(0, 300);
    EXPECT_EQ(run.screen.find("\x1b[2J"), std::string::npos);
}

}  // namespace
