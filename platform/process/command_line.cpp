#include "process/command_line.h"

#include <cstring>
#include <string>

#include "core/error_line.h"
#include "process/settings.h"
#include "session/script.h"

#ifndef PLATFORM_VERSION
#define PLATFORM_VERSION "unknown"
#endif

namespace platform {
namespace {

void writeUsage(const std::string& program, std::FILE* out) {
    std::fprintf(out,
                 "usage: %s [--help | --version]\n"
                 "\n"
                 "Opens one window and draws a transformation exercise in it until the\n"
                 "window is closed. It takes no arguments and no keys. It runs in a window\n"
                 "where a display answers and headless otherwise.\n"
                 "\n"
                 "Settings, read from the environment:\n",
                 program.c_str());
    for (const SettingInfo& setting : kSettings)
        std::fprintf(out, "  %s=%s\n      %s\n", setting.name, setting.values, setting.meaning);
    std::fprintf(
        out,
        "\nScript steps: %s.\n"
        "\n"
        "Example: PLATFORM_BACKEND=headless PLATFORM_SCRIPT=\"ticks 157; capture q.png\" %s\n"
        "\n"
        "The steps, the trace, the files written and the exit codes: man %s\n",
        knownSteps().c_str(), program.c_str(), program.c_str());
}

}  // namespace

bool answeredCommandLine(int argc, char** argv, std::FILE* out) {
    if (argc < 2) return false;
    const std::string& program = programName();
    if (std::strcmp(argv[1], "--help") == 0) {
        writeUsage(program, out);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, "%s %s\n", program.c_str(), PLATFORM_VERSION);
    } else {
        return false;
    }
    std::fflush(out);
    return true;
}

}  // namespace platform
