// Every command README.md and docs/*.md show, run as written from the one
// table in documented_commands.txt, and the documents held against that
// table, so that no example goes stale unnoticed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gif_image.h"
#include "png_image.h"
#include "program_run.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// One row of the table.
struct Row {
    std::string name;
    std::string command;
    // Empty for a row that is to be run.
    std::string notRun;               // the reason, for a command never run
    std::vector<std::string> checks;  // "exit 0", "png FILE WxH", ...
    // Counted from 1, for failure messages.
    int line = 0;                     // where the row starts in the table
};

// Strips spaces and tabs from both ends. Text with nothing else in it gives an empty string, which
// callers use as their test for a blank line.
std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// A command as one line, with runs of blanks made one space, so that a
// command a document breaks over lines matches its row.
std::string normalised(const std::string& command) {
    std::string out;
    for (char c : trimmed(command)) {
        if (c == ' ' || c == '\t') {
            // A blank is added only after a non-blank, so "a \t b" becomes "a b".
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Reads the table line by line. A [name] line opens a row, and the lines after it belong to that
// row until the next [name]: "$ " gives the command, "not run:" the reason, and anything else is
// kept as a check, in order.
std::vector<Row> readTable() {
    std::vector<Row> rows;
    std::ifstream in(TABLE_FILE);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            rows.push_back({line.substr(1, line.size() - 2), "", "", {}, number});
        } else if (rows.empty()) {
            // Without a row there is nothing for rows.back() to refer to, so the stray line is
            // reported and dropped.
            ADD_FAILURE() << TABLE_FILE << ":" << number << ": a check before the first row";
        } else if (line.rfind("$ ", 0) == 0) {
            // Normalised in the same way as the documents' commands, since the two are compared as
            // whole strings. A later "$ " line in the same row replaces this one.
            rows.back().command = normalised(line.substr(2));
        } else if (line.rfind("not run:", 0) == 0) {
            rows.back().notRun = trimmed(line.substr(8));
        } else {
            rows.back().checks.push_back(line);
        }
    }
    return rows;
}

// How a case names its row: by name only, since CTest's names of the cases
// carry it, and a documented `ctest -R` must not match its own row.
void PrintTo(const Row& row, std::ostream* out) {
    *out << "[" << row.name << "]";
}

// Set in every command's environment, so that a documented command that runs
// tests (ctest) never runs this table again inside itself.
constexpr const char* kInsideRow = "DOCUMENTED_COMMANDS_ROW";

// The file is read on the first call only, and every caller shares the same rows.
const std::vector<Row>& table() {
    static const std::vector<Row> rows = readTable();
    return rows;
}

// The commands of every ```sh block in one document: continuation lines
// joined, comments and blank lines left out.
struct Shown {
    std::string command;
    std::string where;  // "docs/reference.md:42"
};

// Walks the document with two pieces of state: whether a block is open, and the command gathered
// so far. A command is stored once a line without a trailing backslash completes it.
std::vector<Shown> commandsIn(const fs::path& document, const std::string& shownName) {
    std::vector<Shown> shown;
    std::ifstream in(document);
    bool inBlock = false;
    std::string pending;
    int pendingLine = 0;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!inBlock) {
            // The fence must be exactly ```sh apart from surrounding blanks; blocks in other
            // languages are passed over.
            inBlock = trimmed(line) == "```sh";
            continue;
        }
        if (trimmed(line) == "```") {
            inBlock = false;
            continue;
        }
        // Blank and comment lines are skipped only between commands. After a continuation the line
        // belongs to the pending command, whatever it holds.
        if (pending.empty() && (trimmed(line).empty() || trimmed(line)[0] == '#')) continue;
        // A command spread over lines is reported at its first one.
        if (pending.empty()) pendingLine = number;
        const bool continues = !line.empty() && line.back() == '\\';
        // The backslash is dropped and a space joins the parts; normalised() then removes the
        // surplus, so "ctest \" followed by "  -R x" becomes "ctest -R x".
        pending += (continues ? line.substr(0, line.size() - 1) : line) + " ";
        if (!continues) {
            shown.push_back({normalised(pending), shownName + ":" + std::to_string(pendingLine)});
            pending.clear();
        }
    }
    return shown;
}

std::vector<Shown> documentedCommands() {
    const fs::path source = SOURCE_DIR;
    std::vector<Shown> all = commandsIn(source / "README.md", "README.md");
    std::vector<fs::path> docs;
    for (const auto& entry : fs::directory_iterator(source / "docs"))
        if (entry.path().extension() == ".md") docs.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of reports the same between runs.
    std::sort(docs.begin(), docs.end());
    for (const fs::path& doc : docs) {
        auto more = commandsIn(doc, "docs/" + doc.filename().string());
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}

TEST(DocumentedCommands, EveryCommandTheDocumentsShowIsInTheTable) {
    std::set<std::string> inTable;
    for (const Row& row : table()) inTable.insert(row.command);
    const std::vector<Shown> shown = documentedCommands();
    // With no commands found, the loop below would pass without checking anything.
    ASSERT_FALSE(shown.empty()) << "no ```sh block found in README.md or docs/*.md";
    for (const Shown& command : shown)
        EXPECT_TRUE(inTable.count(command.command))
            << command.where << " shows a command " << TABLE_FILE << " lacks:\n  $ "
            << command.command;
}

TEST(DocumentedCommands, EveryRowIsACommandADocumentShows) {
    std::set<std::string> shown;
    for (const Shown& command : documentedCommands()) shown.insert(command.command);
    std::set<std::string> names;
    for (const Row& row : table()) {
        // The name also serves as the test case's name and as part of the scratch folder's, so it
        // must be unique.
        EXPECT_TRUE(names.insert(row.name).second) << "row [" << row.name << "] twice";
        EXPECT_FALSE(row.command.empty()) << "row [" << row.name << "] has no $ line";
        // Exactly one of the two must be present: the comparison is false when both are given and
        // when both are missing.
        EXPECT_TRUE(row.notRun.empty() == !row.checks.empty())
            << "row [" << row.name << "] needs either checks or a reason it is not run";
        EXPECT_TRUE(shown.count(row.command))
            << "row [" << row.name << "] (line " << row.line
            << ") is a command no document shows any longer:\n  $ " << row.command;
    }
}

// A scratch folder laid out as a checkout: ./run and ./check and what they
// source and read, the presets, the sample submission, and build/release
// standing for the build under test.
fs::path scratchCheckout(const std::string& name) {
    const fs::path dir = scratchDir("docs-" + name);
    const fs::path source = SOURCE_DIR;
    fs::create_directories(dir / "tools");
    fs::create_directories(dir / "programs");
    fs::create_directories(dir / "build");
    fs::create_directories(dir / "docs");
    fs::copy_file(source / "run", dir / "run");
    fs::copy_file(source / "check", dir / "check");
    fs::create_directory_symlink(source / "tools/check", dir / "tools/check");
    fs::create_directory_symlink(source / "docs/examples", dir / "docs/examples");
    fs::copy_file(source / "CMakePresets.json", dir / "CMakePresets.json");
    fs::copy_file(source / "tools/setup.sh", dir / "tools/setup.sh");
    fs::copy_file(source / "tools/debian-packages.txt", dir / "tools/debian-packages.txt");
    fs::copy_file(source / "programs/exercises.tsv", dir / "programs/exercises.tsv");
    fs::create_directory_symlink(BUILD_DIR, dir / "build/release");
    return dir;
}

struct CommandRun {
    int exitCode = -1;
    std::string output;
    std::string errorOutput;
    std::string folderAfter;  // where the shell was when it ended, "" if unknown
};

// The command through bash in `dir`, with HOME there, no display and none
// of the layer's settings from the test's own environment. The shell notes
// the folder it is in when it ends: a reader types the documents' commands
// one after another into one shell, so one that leaves it elsewhere (a
// `cd` of its own) breaks the next.
CommandRun runInFolder(const std::string& command, const fs::path& dir) {
    const fs::path out = dir / ".stdout";
    const fs::path err = dir / ".stderr";
    const fs::path folder = dir / ".folder-after";
    const std::string script = "trap 'pwd >\"" + folder.string() + "\"' EXIT\n" + command;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "PLATFORM_BACKEND", "PLATFORM_SCRIPT",
              "PLATFORM_CLIENT", "PLATFORM_SHOW", "PLATFORM_FAIL", "PLATFORM_TRACE",
              "PLATFORM_CAPTURE", "PLATFORM_RECORD", "SOAK_FRAMES", "FUZZ_SECONDS"})
            unsetenv(name);
        setenv("HOME", dir.c_str(), 1);
        setenv(kInsideRow, command.c_str(), 1);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nullFd = open("/dev/null", O_RDONLY);
        if (outFd < 0 || errFd < 0 || nullFd < 0) _exit(127);
        dup2(nullFd, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    CommandRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.output = fileContents(out);
    run.errorOutput = fileContents(err);
    run.folderAfter = fileContents(folder);
    if (!run.folderAfter.empty() && run.folderAfter.back() == '\n') run.folderAfter.pop_back();
    return run;
}

bool sizeIs(const std::string& text, int width, int height) {
    return text == std::to_string(width) + "x" + std::to_string(height);
}

class DocumentedCommand : public ::testing::TestWithParam<Row> {};

TEST_P(DocumentedCommand, ProducesWhatTheTableSays) {
    const Row& row = GetParam();
    if (!row.notRun.empty()) GTEST_SKIP() << "not run: " << row.notRun;
    if (const char* outer = std::getenv(kInsideRow))
        GTEST_SKIP() << "inside the documented command `" << outer << "`";
    for (const std::string& check : row.checks) {
        if (check.rfind("needs ", 0) != 0) continue;
        const std::string needed = check.substr(6);
        const std::string inBuild = "build/release/";
        if (needed.rfind(inBuild, 0) == 0 &&
            !fs::exists(fs::path(BUILD_DIR) / needed.substr(inBuild.size())))
            GTEST_SKIP() << "this build has no " << needed;
    }

    const fs::path dir = scratchCheckout(row.name);
    const CommandRun run = runInFolder(row.command, dir);
    const std::string shown = "$ " + row.command + "\n--- standard output:\n" +
                              run.output.substr(0, 4000) + "\n--- standard error:\n" +
                              run.errorOutput.substr(0, 4000);

    // Every command runs as written from the checkout's root, and so must
    // leave the reader's shell there for the next one.
    std::error_code noSuchFolder;
    EXPECT_EQ(fs::canonical(run.folderAfter, noSuchFolder), fs::canonical(dir))
        << "the command leaves the shell in another folder than the checkout's root, where "
           "the next command shown would not run as written\n"
        << shown;

    for (const std::string& check : row.checks) {
        std::istringstream words(check);
        std::string kind;
        words >> kind;
        std::string rest;
        std::getline(words, rest);
        rest = trimmed(rest);
        std::istringstream args(rest);
        std::string path;
        args >> path;
        SCOPED_TRACE(check);
        if (kind == "needs") {
            continue;
        } else if (kind == "exit") {
            EXPECT_EQ(run.exitCode, std::stoi(rest)) << shown;
        } else if (kind == "stdout") {
            EXPECT_NE(run.output.find(rest), std::string::npos) << shown;
        } else if (kind == "stderr") {
            EXPECT_NE(run.errorOutput.find(rest), std::string::npos) << shown;
        } else if (kind == "file") {
            EXPECT_TRUE(fs::is_regular_file(dir / path) && fs::file_size(dir / path) > 0)
                << path << " is missing or empty\n"
                << shown;
        } else if (kind == "size") {
            std::uintmax_t least = 0, most = 0;
            args >> least >> most;
            ASSERT_TRUE(fs::is_regular_file(dir / path)) << path << " is missing\n" << shown;
            const std::uintmax_t bytes = fs::file_size(dir / path);
            EXPECT_TRUE(bytes >= least && bytes <= most)
                << path << " has " << bytes << " bytes, not " << least << " to " << most;
        } else if (kind == "png") {
            std::string size;
            args >> size;
            const Image image = readPng(dir / path);
            EXPECT_TRUE(sizeIs(size, image.width, image.height))
                << path << " is " << image.width << "x" << image.height << "\n"
                << shown;
        } else if (kind == "gif") {
            std::string size;
            args >> size;
            const Gif gif = readGif(dir / path);
            EXPECT_EQ(gif.error, "") << path << "\n" << shown;
            EXPECT_TRUE(sizeIs(size, gif.width, gif.height))
                << path << " is " << gif.width << "x" << gif.height;
            EXPECT_GT(gif.frames.size(), 1u) << path << " is not animated";
        } else {
            ADD_FAILURE() << TABLE_FILE << ":" << row.line << ": unknown check '" << kind << "'";
        }
    }
}

// Makes one test case per row, named after it. GoogleTest accepts only letters, digits and
// underscores in such names, so row names are bound by that too.
INSTANTIATE_TEST_SUITE_P(Table, DocumentedCommand, ::testing::ValuesIn(table()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
