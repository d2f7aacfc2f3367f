// The process start-up of a program on our layer: reads the layer's
// settings, starts the backend, calls WinMain with an instance handle, no
// previous instance, the command line and the show command, and exits with
// what WinMain returns.
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/handles.h"
#include "core/process_exit.h"
#include "core/settings.h"
#include "core/trace.h"
#include "session/session.h"
#include "startup/choose_backend.h"
#include "user32/desktop.h"
#include "winapi.h"

int main(int argc, char** argv) {
    using namespace platform;
    const std::string program = std::filesystem::path(argc > 0 ? argv[0] : "program").filename();
    // Window titles reach the window system as UTF-8 only in a UTF-8 locale.
    std::setlocale(LC_CTYPE, "C.UTF-8");

    Settings settings;
    std::string error;
    if (!readSettings(settings, error)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 2;
    }
    if (!settings.tracePath.empty() && !trace::openFile(settings.tracePath, error)) {
        std::fprintf(stderr, "%s: PLATFORM_TRACE: %s\n", program.c_str(), error.c_str());
        return 2;
    }
    Desktop& state = desktop();
    if (!settings.captureDir.empty()) {
        std::error_code failure;
        std::filesystem::create_directories(settings.captureDir, failure);
        if (failure || !std::filesystem::is_directory(settings.captureDir)) {
            std::fprintf(stderr, "%s: PLATFORM_CAPTURE: cannot use folder %s%s%s\n",
                         program.c_str(), settings.captureDir.c_str(), failure ? ": " : "",
                         failure ? failure.message().c_str() : "");
            return 2;
        }
        state.captureDir = settings.captureDir;
    }
    if (settings.client) state.firstClientOverride = *settings.client;
    state.backend = chooseBackend(settings, error);
    if (!state.backend) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 2;
    }
    if (settings.script) session::start(*settings.script);

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    const int result = WinMain(makeHandle<HINSTANCE>(HandleKind::Instance, 0), nullptr,
                               commandLine.data(), settings.showCommand);
    finishTrace(result);
    state.backend.reset();
    return result;
}
