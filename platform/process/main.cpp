// The process start-up of a program on our layer: reads the layer's
// settings and applies them, starts the backend, calls WinMain with an
// instance handle, no previous instance, the command line and the show
// command, and exits with what WinMain returns.
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>

#include "backend/user_actions.h"
#include "capture/frame_folder.h"
#include "capture/gif_recording.h"
#include "core/error_line.h"
#include "core/failures.h"
#include "core/handles.h"
#include "core/signals.h"
#include "core/standard_streams.h"
#include "core/trace.h"
#include "process/choose_backend.h"
#include "process/command_line.h"
#include "process/process_exit.h"
#include "process/settings.h"
#include "session/progress.h"
#include "session/session.h"
#include "user32/desktop.h"
#include "user32/frame_output.h"
#include "user32/user_clock.h"
#include "winapi.h"

int main(int argc, char** argv) {
    using namespace platform;
    openClosedStandardStreams();
    setProgramName(std::filesystem::path(argc > 0 ? argv[0] : "program").filename());
    if (answeredCommandLine(argc, argv, stdout)) return 0;
    // Window titles reach the window system as UTF-8 only in a UTF-8 locale.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    installSignalHandlers();
    installFinishRun();

    Settings settings;
    std::string error;
    const bool understood = readSettings(settings, error);
    // A name that is no setting is reported and the run goes on: the
    // environment may hold names meant for another version of the layer.
    for (const std::string& warning : settings.warnings) reportError(warning);
    if (!understood) exitWithError(ExitCode::Failed, error);
    failingOperations() = settings.failing;
    if (!settings.tracePath.empty() && !trace::openFile(settings.tracePath, error))
        exitWithError(ExitCode::Failed, "PLATFORM_TRACE: " + error);
    FrameOutputs& outputs = frameOutputs();
    if (!settings.recordPath.empty()) {
        outputs.recording = GifRecording::open(settings.recordPath, error);
        if (!outputs.recording) exitWithError(ExitCode::Failed, "PLATFORM_RECORD: " + error);
    }
    if (!settings.captureDir.empty()) {
        if (!prepareCaptureFolder(settings.captureDir, error))
            exitWithError(ExitCode::Failed, "PLATFORM_CAPTURE: " + error);
        outputs.captureDir = settings.captureDir;
    }
    if (!settings.fingerprintPath.empty()) {
        if (!outputs.fingerprints.start(settings.fingerprintPath, error))
            exitWithError(ExitCode::Failed, "PLATFORM_FINGERPRINT: " + error);
        outputs.fingerprintPath = settings.fingerprintPath;
    }
    Desktop& state = desktop();
    state.firstClient = settings.client;
    bool headless = false;
    state.backend = chooseBackend(settings, error, headless);
    if (!state.backend) exitWithError(ExitCode::Failed, error);
    if (settings.zoom) state.backend->userActions().zoom(*settings.zoom);
    // Before the session starts, so that its steps come after the tick.
    if (settings.startTick)
        startAtTick(static_cast<std::uint64_t>(*settings.startTick), settings.startPaused);
    if (settings.script)
        session::start(*settings.script);
    else if (headless)
        session::startFreeRun();

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    const int result = WinMain(makeHandle<HINSTANCE>(HandleKind::Instance, 0), nullptr,
                               commandLine.data(), settings.showCommand);
    session::endProgress();
    if (!outputs.captureDir.empty()) {
        const std::string left = earlierFrames(outputs.captureDir, outputs.captureCount);
        if (!left.empty()) reportError("PLATFORM_CAPTURE: " + left);
    }
    finishRecording(true);
    finishTrace(result);
    state.backend.reset();
    return result;
}
