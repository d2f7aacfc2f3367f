/*
 * Answers a request for help or the version from the raw argument list, before main reads a
 * setting or starts a backend, so it works even when the environment holds a bad setting. The
 * arguments are searched for a known form, the matching text is printed, and one shared flush at
 * the end decides whether the answer counts as delivered. The program's name must be set
 * beforehand, since both answers print it.
 */
#include "process/command_line.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/error_line.h"
#include "process/settings.h"
#include "session/script.h"

#ifndef PLATFORM_VERSION
// Used when the build defines no version; --version then prints the program's name followed by
// "unknown".
#define PLATFORM_VERSION "unknown"
#endif

namespace platform {
namespace {

void writeUsage(const std::string& program, std::FILE* out) {
    std::fprintf(out,
                 "usage: %s [-h | --help | --version]\n"
                 "\n"
                 "Opens one window and draws a transformation exercise in it until the\n"
                 "window is closed. It runs in a window where a display answers and\n"
                 "headless otherwise. It takes no arguments but these: -h or --help\n"
                 "anywhere among them shows this, and otherwise --version the version.\n"
                 "\n"
                 "The program reads no keys, but in a window (and in the browser page) the\n"
                 "layer keeps these of its own:\n"
                 "  Space           pause or resume the program's clock\n"
                 "  Right           while paused, exactly one more tick\n"
                 "  + and -         the clock twice or half as fast, 1/8x to 8x\n"
                 "  0 or =          the clock back to 1x\n"
                 "  Ctrl+ and Ctrl- a larger or smaller zoom, 1 to 8 (in the page, the\n"
                 "                  browser's own zoom)\n"
                 "\n"
                 "Settings, read from the environment:\n",
                 program.c_str());
    // Taken from the table that also decides which names readSettings reports as unknown, so a
    // setting added there shows up here too.
    for (const SettingInfo& setting : kSettings)
        std::fprintf(out, "  %s=%s\n      %s\n", setting.name, setting.values, setting.meaning);
    // The arguments must keep the order of the three %s: the step list, then the name for the
    // example and for the manual page.
    std::fprintf(
        out,
        "\nScript steps: %s.\n"
        "\n"
        "Example: PLATFORM_BACKEND=headless PLATFORM_SCRIPT=\"ticks 157; capture q.png\" %s\n"
        "\n"
        "The steps, the trace, the files written and the exit codes: man %s\n",
        knownSteps().c_str(), program.c_str(), program.c_str());
}

// Compares whole arguments, case included: "--version" matches, but "--version=1" or "-H" does not
// and is left for WinMain.
bool given(int argc, char** argv, std::initializer_list<const char*> forms) {
    // Starts at 1 because argv[0] is the program's own name; with argc 0 or 1 nothing is searched.
    for (int i = 1; i < argc; ++i)
        for (const char* form : forms)
            if (std::strcmp(argv[i], form) == 0) return true;
    return false;
}

}  // namespace

bool answeredCommandLine(int argc, char** argv, std::FILE* out) {
    const std::string& program = programName();
    // Names the request in the failure message below; -h is reported as --help.
    const char* asked = nullptr;
    if (given(argc, argv, {"-h", "--help"})) {
        asked = "--help";
        writeUsage(program, out);
    } else if (given(argc, argv, {"--version"})) {
        asked = "--version";
        std::fprintf(out, "%s %s\n", program.c_str(), PLATFORM_VERSION);
    } else {
        // Nothing has been written at this point, so the run carries on with its output untouched.
        return false;
    }
    // The answer is all the run does, so an answer that did not reach its
    // reader (a full disk, a closed pipe) is the run's failure, as a trace
    // that could not be written is.
    if (std::fflush(out) != 0 || std::ferror(out))
        exitWithError(ExitCode::Failed, std::string(asked) + ": cannot write to standard output: " +
                                            std::strerror(errno));
    return true;
}

}  // namespace platform
