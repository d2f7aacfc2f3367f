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

void writeLine(const std::string& text) {
    breakStatusLine();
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
    writeLine((program.empty() ? "" : program + ": ") + withControlsEscaped(line) + "\n");
}

void reportMessageBox(std::string_view caption, std::string_view text) {
    writeLine(std::string(caption) + ": " + std::string(text) + "\n");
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

void exitWithError(ExitCode exit, std::string_view line) {
    reportError(line);
    if (finishRun) finishRun(code(exit));
    std::exit(code(exit));
}

}  // namespace platform
