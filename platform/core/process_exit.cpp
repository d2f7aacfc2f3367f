#include "core/process_exit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "capture/gif_recording.h"
#include "core/context.h"
#include "core/trace.h"
#include "gdi32/gdi_objects.h"
#include "session/progress.h"

namespace platform {

void finishTrace(int code) {
    // The count of drawing objects left shows a leak.
    trace::comment("exit " + std::to_string(code) + ", " + std::to_string(gdi::liveObjectCount()) +
                   " GDI objects left");
    trace::close();
}

void reportError(std::string_view line) {
    session::breakProgressLine();
    std::string text = context().program.empty() ? "" : context().program + ": ";
    for (unsigned char c : line) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void exitWithError(int code, std::string_view line) {
    reportError(line);
    // What a recording holds so far was shown and is whole, as the trace
    // is; one with no frame yet is dropped without a word.
    if (context().recording && context().recording->frameCount() > 0) finishRecording(false);
    // The trace's own failure is reported already; it is not written again.
    if (trace::active()) finishTrace(code);
    std::exit(code);
}

}  // namespace platform
