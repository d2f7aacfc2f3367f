/*
 * Starts a built program as a child process in a controlled environment, then turns what it left
 * behind into values a test can compare. startProgram writes nothing but the child's files into
 * the given folder and hands on the pid and two paths; finishProgram waits on that pid before it
 * reads either file, so both are complete. The trace lines it returns feed framesOf and
 * linesStartingWith, while the scratch folders come from one root shared by the process.
 */
#include "program_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace testing_support {

std::filesystem::path programsDir() {
    return PROGRAMS_DIR;
}

namespace {

// Every scratch folder of a test process lies under one root, which goes
// when the process ends; a run with a failed test keeps it, and says
// where, so that what the programs wrote can be looked at.
class ScratchRoot {
  public:
    const std::filesystem::path& path() {
        // The path stays empty until a folder is first asked for, which is how the destructor
        // knows there is nothing to remove. The process id keeps test processes running side by
        // side out of each other's folders.
        if (path_.empty())
            path_ = std::filesystem::temp_directory_path() /
                    ("platform-tests-" + std::to_string(getpid()));
        return path_;
    }

    ~ScratchRoot() {
        if (path_.empty()) return;
        if (testing::UnitTest::GetInstance()->Failed()) {
            std::fprintf(stderr, "The scratch folders are kept in %s\n", path_.c_str());
            return;
        }
        // The overload taking an error code reports a failed removal without throwing, which would
        // end the process if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

  private:
    std::filesystem::path path_;
};

// Made on first use, so that it is there whenever a test asks for a folder.
ScratchRoot& scratchRoot() {
    static ScratchRoot root;
    return root;
}

}  // namespace

std::filesystem::path scratchDir(const std::string& name) {
    const std::filesystem::path dir = scratchRoot().path() / name;
    // Asking for the same name twice empties the folder, so files from the first use are lost.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

StartedProgram startProgram(const std::string& program, std::map<std::string, std::string> settings,
                            const std::filesystem::path& dir, std::vector<std::string> arguments) {
    if (!settings.count("PLATFORM_TRACE"))
        settings["PLATFORM_TRACE"] = (dir / "trace.txt").string();
    // An empty trace setting asks for no trace at all, for the long runs.
    const std::string tracePath = settings["PLATFORM_TRACE"];
    // Erased only after the copy above, so the child gets no such variable while the empty path
    // still tells finishProgram to read no trace.
    if (tracePath.empty()) settings.erase("PLATFORM_TRACE");
    if (!settings.count("PLATFORM_BACKEND")) settings["PLATFORM_BACKEND"] = "headless";

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "PLATFORM_", 9) != 0) environment.emplace_back(*entry);
    for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
    // The pointers are taken only once the list of strings is complete: a later push_back could
    // move the strings and leave the pointers dangling. The null at the end marks where the array
    // stops.
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string path = (programsDir() / program).string();
    std::vector<std::string> argvText{path};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : argvText) argv.push_back(word.data());
    argv.push_back(nullptr);

    const std::string errorFile = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // The result is an error number, not -1 with errno, so anything but 0 is a failure. The path
    // is used as given, with no search through PATH.
    const int spawned =
        posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + path);
    return {pid, tracePath, errorFile};
}

// Call it once for each started program, since the wait reaps the child and its pid then no longer
// refers to it.
ProgramRun finishProgram(const StartedProgram& started) {
    ProgramRun run;
    int status = 0;
    waitpid(started.pid, &status, 0);
    // Death by a signal is reported as a shell does: signal 11 gives 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream errors(started.errorFile);
    std::stringstream text;
    text << errors.rdbuf();
    run.errorOutput = text.str();
    // A trace sent to a device (a terminal, a full disk) is not read back.
    if (!started.tracePath.empty() && std::filesystem::is_regular_file(started.tracePath))
        run.trace = readLines(started.tracePath);
    return run;
}

ProgramRun runProgram(const std::string& program, std::map<std::string, std::string> settings,
                      const std::filesystem::path& dir, std::vector<std::string> arguments) {
    return finishProgram(startProgram(program, std::move(settings), dir, std::move(arguments)));
}

std::string fileContents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::vector<DrawCall>> framesOf(const std::vector<std::string>& trace) {
    std::vector<std::vector<DrawCall>> frames;
    bool inPaint = false;
    for (const std::string& line : trace) {
        if (line.rfind("BeginPaint", 0) == 0 && line.find("->") != std::string::npos) {
            frames.emplace_back();
            inPaint = true;
        } else if (line.rfind("EndPaint(", 0) == 0) {
            inPaint = false;
        } else if (inPaint) {
            DrawCall call;
            // The handle is matched but not stored, so it does not count: 2 means both coordinates
            // were read. A line of another call fails at its first differing letter and falls
            // through.
            if (std::sscanf(line.c_str(), "MoveToEx(%*[^,], %d, %d, NULL)", &call.x, &call.y) ==
                2) {
                frames.back().push_back(call);
            } else if (std::sscanf(line.c_str(), "LineTo(%*[^,], %d, %d)", &call.x, &call.y) == 2) {
                call.lineTo = true;
                frames.back().push_back(call);
            }
        }
    }
    return frames;
}

void PrintTo(const DrawCall& call, std::ostream* out) {
    *out << (call.lineTo ? "LineTo(" : "MoveToEx(") << call.x << ", " << call.y << ")";
}

std::vector<std::string> linesStartingWith(const std::vector<std::string>& trace,
                                           const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : trace)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

std::string traceQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Through a signed char the byte F3 would be negative, and would print as FFFFFFF3 instead
        // of F3.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            quoted += c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        }
    }
    return quoted + "\"";
}

}  // namespace testing_support
