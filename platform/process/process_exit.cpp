/*
 * Writes out the trace and the recording when a run ends: main calls finishTrace directly after
 * WinMain, while an early end comes through finishRun, which exitWithError reaches only once
 * installFinishRun has set the hook.
 */
#include "process/process_exit.h"

#include <string>

#include "core/error_line.h"
#include "core/signals.h"
#include "core/trace.h"
#include "gdi32/gdi_objects.h"
#include "user32/frame_output.h"

namespace platform {

void finishTrace(int code) {
    // The count of drawing objects left shows a leak.
    trace::comment("exit " + std::to_string(code) + ", " + std::to_string(gdi::liveObjectCount()) +
                   " GDI objects left");
    trace::close();
}

void finishRun(int code) {
    if (frameOutputs().recording && frameOutputs().recording->frameCount() > 0)
        finishRecording(false);
    if (trace::active()) finishTrace(code);
}

void installFinishRun() {
    setFinishRun(finishRun);
    setObjectCounter(gdi::liveObjectCount);
}

}  // namespace platform
