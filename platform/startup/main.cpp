// The process start-up of a program on our layer: reads the layer's
// settings, starts the backend, calls WinMain with an instance handle, no
// previous instance, the command line and the show command, and exits with
// what WinMain returns.
#include <clocale>
#include <filesystem>
#include <string>

#include "capture/frame_folder.h"
#include "capture/gif_recording.h"
#include "core/context.h"
#include "core/handles.h"
#include "core/process_exit.h"
#include "core/settings.h"
#include "core/signals.h"
#include "core/standard_streams.h"
#include "core/trace.h"
#include "session/progress.h"
#include "session/session.h"
#include "startup/choose_backend.h"
#include "user32/desktop.h"
#include "winapi.h"

int main(int argc, char** argv) {
    using namespace platform;
    openClosedStandardStreams();
    context().program = std::filesystem::path(argc > 0 ? argv[0] : "program").filename();
    // Window titles reach the window system as UTF-8 only in a UTF-8 locale.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    installSignalHandlers();

    Settings settings;
    std::string error;
    if (!readSettings(settings, error)) exitWithError(2, error);
    if (!settings.tracePath.empty() && !trace::openFile(settings.tracePath, error))
        exitWithError(2, "PLATFORM_TRACE: " + error);
    if (!settings.recordPath.empty()) {
        context().recording = GifRecording::open(settings.recordPath, error);
        if (!context().recording) exitWithError(2, "PLATFORM_RECORD: " + error);
    }
    Desktop& state = desktop();
    if (!settings.captureDir.empty()) {
        if (!prepareCaptureFolder(settings.captureDir, error))
            exitWithError(2, "PLATFORM_CAPTURE: " + error);
        state.captureDir = settings.captureDir;
    }
    if (settings.client) state.firstClientOverride = *settings.client;
    state.backend = chooseBackend(settings, error);
    if (!state.backend) exitWithError(2, error);
    if (settings.script) session::start(*settings.script);

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    const int result = WinMain(makeHandle<HINSTANCE>(HandleKind::Instance, 0), nullptr,
                               commandLine.data(), settings.showCommand);
    session::endProgress();
    if (!state.captureDir.empty()) reportEarlierFrames(state.captureDir, state.captureCount);
    finishRecording(true);
    finishTrace(result);
    state.backend.reset();
    return result;
}
