// What EndPaint sends out of the layer, all in one place: the present to
// the backend (and the same frame shown again, presentAgain), the frame
// saved to the capture folder (PLATFORM_CAPTURE) and its line in the
// fingerprint file (PLATFORM_FINGERPRINT), both from the same pixels, and
// the frame added to the recording (PLATFORM_RECORD).
//
// The capture and the fingerprint take every frame of every window with a
// client area; the present and the recording only those of the window the
// backend shows. A failed capture, fingerprint or recording ends the run
// with one line naming its setting and exit code 2. The file formats
// themselves are in capture/.
#pragma once

#include <memory>
#include <string>

#include "capture/fingerprint.h"
#include "capture/gif_recording.h"

namespace platform {

struct Window;

struct FrameOutputs {
    // The capture folder, empty when captures are off, and the frames
    // saved there so far.
    std::string captureDir;
    unsigned captureCount = 0;
    // The file that takes every frame's fingerprint, empty when none does,
    // and the fingerprint files this run has started (the script's too).
    std::string fingerprintPath;
    FingerprintFiles fingerprints;
    // The GIF of the run, if one is being made; dropped unfinished, it
    // leaves no file.
    std::unique_ptr<GifRecording> recording;
};

// Defined with the rest of the layer's state (process/context.cpp).
extern FrameOutputs theFrameOutputs;

inline FrameOutputs& frameOutputs() {
    return theFrameOutputs;
}

// EndPaint's work once the window's clip is gone; nothing while running
// ahead to PLATFORM_START's tick.
void sendFrameOut(Window& window);

// The frame the window holds, sent out whole as a new frame: the one that
// running ahead to PLATFORM_START's tick ended on, which nothing has shown.
void sendWholeFrameOut(Window& window);

// The framebuffer shown again, whole, as it is: what the window system is
// given when the picture holds (the user's clock paused). It is no new
// frame of the program's, so no capture, fingerprint or recording takes
// it; a window the backend does not show, or an empty one, shows nothing.
void presentAgain(Window& window);

// At the end of the run: finishes the recording, if there is one, as shown
// until now. A failure is one line naming PLATFORM_RECORD; `exitOnFailure`
// says whether it also ends the run with exit code 2.
void finishRecording(bool exitOnFailure);

}  // namespace platform
