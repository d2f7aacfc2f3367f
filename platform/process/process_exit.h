// The ends of a run, as the top of the layer finishes them: the trace's
// closing line, with the drawing objects left, and the recording. The
// exit codes are in core/exit_code.h; the fatal path that lower parts of
// the layer take is core/error_line.h's exitWithError, which calls
// finishRun through the hook that installFinishRun sets.
#pragma once

namespace platform {

// Ends the trace with the layer's closing line, `# exit CODE, N GDI objects
// left`, and closes it.
void finishTrace(int code);

// What an early end writes out: a recording that holds a frame (what it
// holds so far was shown and is whole, as the trace is; one with no frame
// yet is dropped without a word), and the trace, unless the trace's own
// failure is what ends the run.
void finishRun(int code);

// Makes exitWithError finish the run, and the signal handler count the
// drawing objects left.
void installFinishRun();

}  // namespace platform
