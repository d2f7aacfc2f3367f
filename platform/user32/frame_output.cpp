#include "user32/frame_output.h"

#include <string>

#include "capture/frame_folder.h"
#include "core/error_line.h"
#include "user32/desktop.h"
#include "user32/user_clock.h"

namespace platform {
namespace {

// The capture folder's frame and the fingerprint file's line are of the
// same pixels, so that a frame whose fingerprint differs is the frame whose
// capture differs.
void saveCapture(Window& window) {
    FrameOutputs& outputs = frameOutputs();
    if ((outputs.captureDir.empty() && outputs.fingerprintPath.empty()) ||
        window.client.width == 0 || window.client.height == 0)
        return;
    const raster::Canvas pixels = window.framebuffer.canvas();
    std::string error;
    if (!outputs.captureDir.empty() &&
        !saveFrame(outputs.captureDir, ++outputs.captureCount, pixels, error))
        exitWithError(ExitCode::Failed, "PLATFORM_CAPTURE: " + error);
    if (!outputs.fingerprintPath.empty() &&
        !outputs.fingerprints.add(outputs.fingerprintPath, pixels, error))
        exitWithError(ExitCode::Failed, "PLATFORM_FINGERPRINT: " + error);
}

// The recording takes what the window system was shown, when it was shown.
void recordFrame(Window& window) {
    std::unique_ptr<GifRecording>& recording = frameOutputs().recording;
    if (!recording) return;
    std::string error;
    if (!recording->addFrame(window.framebuffer.canvas(), desktop().backend->now(), error)) {
        recording.reset();
        exitWithError(ExitCode::Failed, "PLATFORM_RECORD: " + error);
    }
}

// The present, the capture and the recording of the frame; `whole` puts
// all of it, whatever has changed.
void sendOut(Window& window, bool whole) {
    if (window.ownsBackendWindow) {
        raster::Canvas changed = window.framebuffer.takeChanged();
        if (whole) changed = window.framebuffer.canvas();
        desktop().backend->present(window.framebuffer.canvas(), changed);
        window.framePresented = true;
    }
    saveCapture(window);
    if (window.ownsBackendWindow) recordFrame(window);
}

}  // namespace

void sendFrameOut(Window& window) {
    if (!runningAhead()) sendOut(window, false);
}

void sendWholeFrameOut(Window& window) {
    if (window.client.width > 0 && window.client.height > 0) sendOut(window, true);
}

void presentAgain(Window& window) {
    if (!window.ownsBackendWindow || window.client.width == 0 || window.client.height == 0 ||
        runningAhead())
        return;
    // The window system may have lost all of what it showed, so all of it
    // goes, and the next frame's changes count from here.
    window.framebuffer.takeChanged();
    const raster::Canvas frame = window.framebuffer.canvas();
    desktop().backend->present(frame, frame);
    window.framePresented = true;
}

void finishRecording(bool exitOnFailure) {
    std::unique_ptr<GifRecording> recording = std::move(frameOutputs().recording);
    if (!recording) return;
    const std::int64_t now = desktop().backend ? desktop().backend->now() : 0;
    std::string error;
    if (recording->finish(now, error)) return;
    if (exitOnFailure) exitWithError(ExitCode::Failed, "PLATFORM_RECORD: " + error);
    reportError("PLATFORM_RECORD: " + error);
}

}  // namespace platform
