#include "core/error_line.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/text.h"

namespace platform {
namespace {

std::string program;
// Read by the signal handler, which ends an open line before the shell's
// prompt comes.
volatile std::sig_atomic_t lineOpen = 0;
FinishRun finishRun = nullptr;
BeforeLine beforeLine = nullptr;
// The code of the error that is ending the run, once there is one, and
// whether the process leaves without running destructors.
int endingCode = -1;
bool atOnce = false;

[[noreturn]] void leave(int exit) {
    if (atOnce) _exit(exit);
    std::exit(exit);
}

void writeLine(const std::string& text) {
    breakStatusLine();
    if (beforeLine) beforeLine();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void setProgramName(std::string name) {
    program = std::move(name);
}

const std::string& programName() {
    return program;
}

void reportError(std::string_view line) {
    if (endingOnError()) return;
    std::string text = program;
    if (!text.empty()) text += ": ";
    text += line;
    text = escapedForLine(text);
    text += '\n';
    writeLine(text);
}

void reportMessageBox(std::string_view caption, std::string_view text) {
    std::string line(caption);
    line += ": ";
    line += text;
    line += '\n';
    writeLine(line);
}

void setStatusLineOpen(bool open) {
    lineOpen = open ? 1 : 0;
}

bool statusLineOpen() {
    return lineOpen != 0;
}

void breakStatusLine() {
    if (!lineOpen) return;
    std::fputc('\n', stderr);
    lineOpen = 0;
}

void setFinishRun(FinishRun finish) {
    finishRun = finish;
}

void setBeforeLine(BeforeLine before) {
    beforeLine = before;
}

void exitWithError(ExitCode exit, std::string_view line) {
    if (endingOnError()) leave(endingCode);
    reportError(line);
    endingCode = code(exit);
    if (finishRun) finishRun(endingCode);
    leave(endingCode);
}

void exitWithErrorAtOnce(ExitCode exit, std::string_view line) {
    atOnce = true;
    exitWithError(exit, line);
}

bool endingOnError() {
    return endingCode >= 0;
}

}  // namespace platform
