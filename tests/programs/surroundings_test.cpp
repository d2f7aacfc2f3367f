// What a run finds around it and must live with, end to end through
// gridspin: paths under /dev/ and /proc/, standard streams that are
// redirected or closed, pipes that close and file size limits, signals it
// was started with ignored, a name with control bytes in it, failures
// that bring others after them, and arguments it answers itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "program_run.h"
#include "test_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::fileContents;
using testing_support::readLines;

struct ShellRun {
    int exitCode = -1;
    std::string errorOutput;
};

// Runs `command` with bash, $PROGRAM naming gridspin (or `program`), with
// exactly these PLATFORM_* settings and a headless backend; its standard
// error is read back unless the command redirects it.
ShellRun runInShell(const std::string& command, std::map<std::string, std::string> settings,
                    const fs::path& dir, const fs::path& program = {}) {
    if (!settings.count("PLATFORM_BACKEND")) settings["PLATFORM_BACKEND"] = "headless";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "PLATFORM_", 9) != 0) environment.emplace_back(*entry);
    for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
    environment.push_back(
        "PROGRAM=" +
        (program.empty() ? testing_support::programsDir() / "gridspin" : program).string());
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvText{"bash", "-c", command};
    std::vector<char*> argv;
    for (auto& word : argvText) argv.push_back(word.data());
    argv.push_back(nullptr);

    const fs::path errors = dir / "shell-stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    ShellRun run;
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "bash", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.errorOutput = fileContents(errors);
    return run;
}

std::vector<std::string> hiddenFiles(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path());
    return names;
}

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const std::string kFirstLine = "LoadIconA(NULL, 32512) -> 0x500001";

class Surroundings : public ::testing::Test {
  protected:
    void SetUp() override { dir = testing_support::currentTestDir(); }
    fs::path dir;
};

// A folder of the test's own under /dev/shm, removed with everything in it.
class SharedMemoryFolder {
  public:
    SharedMemoryFolder() {
        char name[] = "/dev/shm/surroundings-XXXXXX";
        if (mkdtemp(name)) path_ = name;
    }
    ~SharedMemoryFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// A loop device on a file of the test's own, with a node for it in
// `folder`; detached when it goes.
class LoopDevice {
  public:
    LoopDevice(const fs::path& folder, const fs::path& backing) : backing_(backing) {
        std::ofstream(backing) << std::string(65536, '\0');
        const std::string attach = "losetup -f --show " + backing.string() + " 2>/dev/null";
        FILE* out = popen(attach.c_str(), "r");
        if (!out) return;
        char line[256] = {};
        if (std::fgets(line, sizeof line, out))
            device_ = std::string(line, std::strcspn(line, "\n"));
        pclose(out);
        struct stat status {};
        if (device_.empty() || stat(device_.c_str(), &status) != 0) return;
        node_ = folder / "disk.gif";
        if (mknod(node_.c_str(), S_IFBLK | 0600, status.st_rdev) != 0) node_.clear();
    }
    ~LoopDevice() {
        if (!device_.empty()) std::system(("losetup -d " + device_ + " 2>/dev/null").c_str());
    }
    // Empty when no loop device could be made.
    const fs::path& node() const { return node_; }

  private:
    fs::path backing_;
    std::string device_;
    fs::path node_;
};

// Under /dev/ as anywhere else: a regular file is replaced through a
// temporary file, a new one is made, a folder and a block device are
// refused and left as they were.
TEST_F(Surroundings, PathsUnderDevAreJudgedLikeAnyOther) {
    const SharedMemoryFolder shm;
    ASSERT_FALSE(shm.path().empty());
    const fs::path existing = shm.path() / "existing.txt";
    std::ofstream(existing) << "an older trace\n";
    fs::create_directory(shm.path() / "folder");

    struct Case {
        const char* what;
        fs::path trace;
        int exitCode;
        std::string error;
    };
    const Case cases[] = {
        {"an existing file", existing, 0, ""},
        {"a new file", shm.path() / "new.txt", 0, ""},
        {"a folder", shm.path() / "folder", 2,
         "gridspin: PLATFORM_TRACE: " + (shm.path() / "folder").string() + ": is a folder\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = testing_support::runProgram(
            "gridspin", {{"PLATFORM_SCRIPT", "ticks 1"}, {"PLATFORM_TRACE", c.trace.string()}},
            dir);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.errorOutput, c.error);
        if (c.exitCode == 0) {
            const auto lines = readLines(c.trace);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), kFirstLine) << "the file was appended to";
            EXPECT_EQ(lines.back(), "# exit 0, 0 GDI objects left");
        }
        EXPECT_TRUE(hiddenFiles(shm.path()).empty());
    }

    const LoopDevice loop(shm.path(), dir / "backing.img");
    if (loop.node().empty()) GTEST_SKIP() << "no loop device can be made here";
    const auto run = testing_support::runProgram("gridspin",
                                                 {{"PLATFORM_SCRIPT", "ticks 2"},
                                                  {"PLATFORM_RECORD", loop.node().string()},
                                                  {"PLATFORM_TRACE", ""}},
                                                 dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errorOutput,
              "gridspin: PLATFORM_RECORD: " + loop.node().string() + ": is a block device\n");
    EXPECT_EQ(fileContents(dir / "backing.img"), std::string(65536, '\0'))
        << "the recording was written over the device";
}

// A path that names a descriptor is written through the one the process
// has, at its offset: the trace and the error line on standard error
// redirected to a file both stay whole.
TEST_F(Surroundings, ADescriptorNamedByPathIsSharedNotReopened) {
    struct Case {
        const char* what;
        std::string trace;
        std::string redirect;
    };
    const Case cases[] = {
        {"/dev/stderr", "/dev/stderr", "2>\"$OUT\""},
        {"/proc/self/fd/2", "/proc/self/fd/2", "2>\"$OUT\""},
        {"/dev/fd/5", "/dev/fd/5", "5>\"$OUT\" 2>&5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = dir / "out.txt";
        // The trace is well under way, written out in part, when the step
        // fails.
        const ShellRun run = runInShell(
            "OUT=" + out.string() + "; \"$PROGRAM\" " + c.redirect,
            {{"PLATFORM_TRACE", c.trace},
             {"PLATFORM_SCRIPT", "ticks 30; capture " + (dir / "no" / "x.png").string()}},
            dir);
        EXPECT_EQ(run.exitCode, 2);
        const auto lines = readLines(out);
        EXPECT_TRUE(contains(lines, kFirstLine)) << fileContents(out).substr(0, 300);
        // The error line may fall between two pieces of the trace.
        EXPECT_NE(fileContents(out).find(
                      "gridspin: PLATFORM_SCRIPT: capture: " + (dir / "no" / "x.png").string() +
                      ": No such file or directory\n"),
                  std::string::npos);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "# exit 2, 0 GDI objects left");
    }
}

// Started with a standard stream closed, the layer's files do not take its
// number: the error line goes nowhere rather than into the trace or the
// recording.
TEST_F(Surroundings, AClosedStandardStreamIsNotTakenByTheLayersFiles) {
    for (const char* closing : {"2>&-", "1>&- 2>&-", "0<&- 1>&- 2>&-"}) {
        SCOPED_TRACE(closing);
        const fs::path trace = dir / "trace.txt";
        const fs::path gif = dir / "run.gif";
        const ShellRun run =
            runInShell(std::string("\"$PROGRAM\" ") + closing,
                       {{"PLATFORM_TRACE", trace.string()},
                        {"PLATFORM_RECORD", gif.string()},
                        {"PLATFORM_SCRIPT", "ticks 1; capture " + (dir / "no" / "x.png").string()}},
                       dir);
        EXPECT_EQ(run.exitCode, 2);
        const std::string text = fileContents(trace);
        EXPECT_EQ(text.find("gridspin:"), std::string::npos) << text.substr(0, 300);
        EXPECT_TRUE(text.starts_with(kFirstLine + "\n"));
        EXPECT_TRUE(text.ends_with("# exit 2, 0 GDI objects left\n"));
        EXPECT_EQ(fileContents(gif).find("gridspin:"), std::string::npos);
    }
}

// A write into a pipe nobody reads, or beyond the file size limit, fails
// like any failed write: one line, exit code 2, no temporary file left.
TEST_F(Surroundings, AWriteThatWouldRaiseASignalFailsWithOneLine) {
    struct Case {
        const char* what;
        std::string command;
        std::map<std::string, std::string> settings;
        std::string error;
    };
    const fs::path gif = dir / "r.gif";
    const fs::path big = dir / "big.txt";
    const Case cases[] = {
        {"a pipe closed early",
         "\"$PROGRAM\" | head -c 100 >/dev/null; exit ${PIPESTATUS[0]}",
         {{"PLATFORM_TRACE", "/dev/stdout"},
          {"PLATFORM_RECORD", gif.string()},
          {"PLATFORM_SCRIPT", "ticks 50"}},
         "gridspin: PLATFORM_TRACE: /dev/stdout: Broken pipe\n"},
        {"the file size limit",
         "ulimit -f 100; \"$PROGRAM\"",
         {{"PLATFORM_TRACE", big.string()}, {"PLATFORM_SCRIPT", "ticks 500"}},
         "gridspin: PLATFORM_TRACE: " + big.string() + ": File too large\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShellRun run = runInShell(c.command, c.settings, dir);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.errorOutput, c.error);
        EXPECT_TRUE(hiddenFiles(dir).empty());
    }
}

// A signal the run was started with ignored (nohup's SIGHUP) stays
// ignored; SIGTERM still ends the run with a finished trace.
TEST_F(Surroundings, ASignalIgnoredAtStartStaysIgnored) {
    for (const char* name : {"HUP", "INT"}) {
        SCOPED_TRACE(name);
        const int number = std::strcmp(name, "HUP") == 0 ? SIGHUP : SIGINT;
        const fs::path runDir = dir / name;
        fs::create_directories(runDir);
        const fs::path trace = runDir / "trace.txt";
        const fs::path frames = runDir / "frames";
        const fs::path pidFile = runDir / "pid";
        // The shell starts the program in the background, where it waits
        // for the program; the program's number comes back through a file.
        std::thread shell([&] {
            runInShell(std::string("trap '' ") + name + "; \"$PROGRAM\" & echo $! >" +
                           pidFile.string() + "; wait $!; echo $? >" + (runDir / "code").string(),
                       {{"PLATFORM_TRACE", trace.string()}, {"PLATFORM_CAPTURE", frames.string()}},
                       runDir);
        });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(frames / "frame-000001.png") && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const pid_t pid = std::atoi(fileContents(pidFile).c_str());
        ASSERT_GT(pid, 0);
        kill(pid, number);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const bool running = kill(pid, 0) == 0;
        kill(pid, SIGTERM);
        shell.join();
        EXPECT_TRUE(running) << "the ignored signal ended the run";
        EXPECT_EQ(fileContents(runDir / "code"), "143\n");
        const auto lines = readLines(trace);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "# exit 143 on SIGTERM, 0 GDI objects left");
    }
}

// The program's name, taken from the link that started it, is shown as the
// rest of the line is: control bytes as \xNN, so it stays one line.
TEST_F(Surroundings, AProgramsNameIsEscapedInItsErrorLine) {
    const fs::path link = dir / "grid\nspin\x1b[31m";
    fs::create_symlink(testing_support::programsDir() / "gridspin", link);
    const ShellRun run = runInShell("exec \"$PROGRAM\"", {{"PLATFORM_SCRIPT", "jump"}}, dir, link);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errorOutput.starts_with("grid\\x0Aspin\\x1B[31m: PLATFORM_SCRIPT: "))
        << run.errorOutput;
    EXPECT_EQ(lineCount(run.errorOutput), 1);
}

// --help, -h and --version are answered wherever they stand among the
// arguments, --help first, and the program is not started (no trace). An
// answer that cannot be written is one line and exit code 2, as any other
// write of the layer's that fails.
TEST_F(Surroundings, HelpAndVersionAreAnsweredWhereverTheyStand) {
    struct Case {
        const char* arguments;
        const char* answer;  // how standard output starts
    };
    const Case cases[] = {
        {"--help", "usage: gridspin [-h | --help | --version]\n"},
        {"-h", "usage: gridspin "},
        {"--version --help", "usage: gridspin "},
        {"--help --version", "usage: gridspin "},
        {"one two -h", "usage: gridspin "},
        {"--version", "gridspin 0."},
        {"one --version two", "gridspin 0."},
    };
    const fs::path trace = dir / "trace.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ShellRun run = runInShell(
            std::string("\"$PROGRAM\" ") + c.arguments + " >\"" + (dir / "out.txt").string() + "\"",
            // Started, the program would end after one tick.
            {{"PLATFORM_TRACE", trace.string()}, {"PLATFORM_SCRIPT", "ticks 1"}}, dir);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.errorOutput, "");
        EXPECT_TRUE(fileContents(dir / "out.txt").starts_with(c.answer))
            << fileContents(dir / "out.txt");
        EXPECT_FALSE(fs::exists(trace));
    }
    for (const char* asked : {"--help", "-h", "--version"}) {
        SCOPED_TRACE(asked);
        const ShellRun run = runInShell(std::string("\"$PROGRAM\" ") + asked + " >/dev/full",
                                        {{"PLATFORM_SCRIPT", "ticks 1"}}, dir);
        EXPECT_EQ(run.exitCode, 2);
        const std::string answered = std::strcmp(asked, "--version") == 0 ? asked : "--help";
        EXPECT_EQ(run.errorOutput, "gridspin: " + answered +
                                       ": cannot write to standard output: No space left on "
                                       "device\n");
    }
}

// --help names the keys the layer keeps in a window, each at the start of
// its line, with what it does.
TEST_F(Surroundings, HelpListsTheLayersKeys) {
    const ShellRun run =
        runInShell("\"$PROGRAM\" --help >\"" + (dir / "out.txt").string() + "\"", {}, dir);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    const std::string help = fileContents(dir / "out.txt");
    for (const char* key :
         {"\n  Space  ", "\n  Right  ", "\n  + and -  ", "\n  0 or =  ", "\n  Ctrl+ and Ctrl- "})
        EXPECT_NE(help.find(key), std::string::npos) << key << "\n" << help;
    for (const char* meaning :
         {"pause or resume", "one more tick", "1/8x to 8x", "back to 1x", "zoom"})
        EXPECT_NE(help.find(meaning), std::string::npos) << meaning << "\n" << help;
}

// One failure that brings others after it is one line: the first.
TEST_F(Surroundings, AFailureIsReportedOnceWhateverFollowsFromIt) {
    // The folder with the trace and the capture folder in it is removed
    // while the run writes there: the next frame fails, and then the trace.
    {
        const fs::path gone = dir / "gone";
        const fs::path frames = gone / "frames";
        fs::create_directories(gone);
        const auto started =
            testing_support::startProgram("gridspin",
                                          {{"PLATFORM_TRACE", (gone / "trace.txt").string()},
                                           {"PLATFORM_CAPTURE", frames.string()}},
                                          dir);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(frames / "frame-000001.png") && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        fs::remove_all(gone);
        const auto run = testing_support::finishProgram(started);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(lineCount(run.errorOutput), 1) << run.errorOutput;
        EXPECT_TRUE(run.errorOutput.starts_with("gridspin: PLATFORM_CAPTURE: ")) << run.errorOutput;
    }
    // A full disk under a trace and a capture folder.
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=96k") != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const auto run = testing_support::runProgram("gridspin",
                                                 {{"PLATFORM_TRACE", (disk / "trace.txt").string()},
                                                  {"PLATFORM_CAPTURE", (disk / "frames").string()},
                                                  {"PLATFORM_SCRIPT", "ticks 1000"}},
                                                 dir);
    umount(disk.c_str());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(lineCount(run.errorOutput), 1) << run.errorOutput;
    EXPECT_NE(run.errorOutput.find("No space left on device"), std::string::npos)
        << run.errorOutput;
}

}  // namespace
