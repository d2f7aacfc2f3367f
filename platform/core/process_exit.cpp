#include "core/process_exit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "capture/gif_recording.h"
#include "core/context.h"
#include "core/immediate_exit.h"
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
    // What follows from the error that ends the run is not news.
    if (endingOnError()) return;
    session::breakProgressLine();
    // The program's name is shown as the line is: a link to a program can
    // be named with any bytes.
    std::string raw = context().program.empty() ? "" : context().program + ": ";
    raw += line;
    std::string text;
    for (unsigned char c : raw) {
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
    // A failure while the run ends on an earlier one ends it as that one
    // does, without a word.
    if (endingOnError()) leaveProcess(endOnError(code));
    reportError(line);
    endOnError(code);
    // What a recording holds so far was shown and is whole, as the trace
    // is; one with no frame yet is dropped without a word.
    if (context().recording && context().recording->frameCount() > 0) finishRecording(false);
    // The trace's own failure is reported already; it is not written again.
    if (trace::active()) finishTrace(code);
    leaveProcess(code);
}

}  // namespace platform
