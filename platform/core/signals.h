// The signals that end a run from outside: SIGINT, SIGTERM, SIGHUP and
// SIGQUIT.
//
// A run they end finishes its trace with a last line that says so
// (`# exit 143 on SIGTERM, N GDI objects left`) and gives it its final
// name, removes a capture or a recording it was writing, and then dies of
// the signal as it would have without the layer, so that its parent sees
// exit code 128 + N. The handler uses only async-signal-safe calls; when the signal
// arrives while the trace is being changed, it waits until the change is
// complete. A signal the process was started with ignored stays ignored;
// SIGPIPE and SIGXFSZ are ignored, so that the write they would interrupt
// fails and is reported as any failed write is.
#pragma once

#include <cstddef>

namespace platform {

class OutputFile;

void installSignalHandlers();

// The capture being written, if any, which a signal must not leave behind.
void setCaptureInProgress(const OutputFile* file);
// The recording being written, if any: a signal removes its temporary
// file, so that a killed run never leaves half a GIF under the final name.
void setRecordingInProgress(const OutputFile* file);

// How many drawing objects are left, for the closing line: set by the top
// of the layer, which knows where they are. It only reads a count, as a
// signal handler may.
using ObjectCounter = std::size_t (*)();
void setObjectCounter(ObjectCounter counter);

// Finishes as described above; for the trace to call once it is consistent
// again.
[[noreturn]] void endBySignal(int signal);

}  // namespace platform
