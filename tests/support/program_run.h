// Running a real program binary with the layer's settings, for end-to-end
// tests, and reading what its trace says.
#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "programs_table.h"

namespace testing_support {

struct ProgramRun {
    int exitCode = -1;
    std::string errorOutput;         // what the program wrote to standard error
    std::vector<std::string> trace;  // the lines of PLATFORM_TRACE, when the run set one
};

// The folder where the programs are built.
std::filesystem::path programsDir();

// A fresh, empty folder for one test's files. All of them go when the test
// process ends, unless a test failed.
std::filesystem::path scratchDir(const std::string& name);

// Runs `program` (gridspin, ...) with exactly these PLATFORM_* settings (any
// others in the test's environment are removed), and PLATFORM_TRACE pointing
// at a file in `dir` unless the settings name one (an empty name: no trace). Arguments follow the
// program's name.
ProgramRun runProgram(const std::string& program, std::map<std::string, std::string> settings,
                      const std::filesystem::path& dir, std::vector<std::string> arguments = {});

// The same in two halves, for a test that acts on the program while it
// runs: startProgram returns at once, finishProgram waits for the end.
struct StartedProgram {
    int pid = -1;
    std::string tracePath;
    std::string errorFile;
};
StartedProgram startProgram(const std::string& program, std::map<std::string, std::string> settings,
                            const std::filesystem::path& dir,
                            std::vector<std::string> arguments = {});
ProgramRun finishProgram(const StartedProgram& started);

std::vector<std::string> readLines(const std::filesystem::path& file);
// A file's bytes; empty when it cannot be read.
std::string fileContents(const std::filesystem::path& file);

// One drawing call of a frame.
struct DrawCall {
    bool lineTo = false;
    int x = 0;
    int y = 0;
    bool operator==(const DrawCall&) const = default;
};

// How a failed comparison shows a call: "LineTo(3, 4)".
void PrintTo(const DrawCall& call, std::ostream* out);

// The MoveToEx and LineTo calls of every paint in a trace, one vector per
// BeginPaint ... EndPaint bracket.
std::vector<std::vector<DrawCall>> framesOf(const std::vector<std::string>& trace);

// Lines of the trace that start with `prefix`.
std::vector<std::string> linesStartingWith(const std::vector<std::string>& trace,
                                           const std::string& prefix);

// A text as the trace shows it: in double quotes, with the quote, the
// backslash and every byte outside printable ASCII as \xNN.
std::string traceQuoted(const std::string& text);

}  // namespace testing_support
