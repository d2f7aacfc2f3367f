// The trace's state: the file, the bytes not
// yet written to it, and the operations under way, innermost last.
#pragma once

#include <csignal>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/output_file.h"

namespace platform::trace {

struct OpenCall {
    std::string header;  // "Name(args" until the call ends
    const char* name = "";
    bool argsStarted = false;
    bool headerWritten = false;
    std::string result;
};

struct TraceState {
    static constexpr std::size_t kBufferSize = 1 << 20;

    bool active = false;  // a file is open
    std::unique_ptr<OutputFile> file;
    // What an error line names: the setting or the script step.
    std::string source;
    // Written out in big blocks: a trace line per call would otherwise be a
    // system call per call. A trace that goes to a terminal or a pipe is
    // also written out whenever the program waits for a message and before
    // every line the layer writes to standard error, so that whoever reads
    // it sees the program as it goes, and in order with those lines.
    std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kBufferSize);
    std::size_t used = 0;
    char lastWritten = '\n';  // the last byte taken, buffered or not
    std::vector<OpenCall> open;
    std::size_t depth = 0;  // open calls in use; entries past it are reused
    // Set while the buffer or the file is being changed, so that a signal
    // arriving then waits (in pendingSignal) until they are consistent.
    volatile std::sig_atomic_t busy = 0;
    volatile std::sig_atomic_t pendingSignal = 0;

    ~TraceState();

    // Ends the run with an error line when the file cannot take the bytes.
    void write(std::string_view text);
    // Writes what is buffered now, when the trace goes to a terminal or a
    // pipe; a trace file that is renamed into place keeps its big blocks.
    // When the bytes cannot be written, ends the run with an error line if
    // `endOnFailure`, and otherwise drops them (the next write reports it).
    void flushThrough(bool endOnFailure = true);
    // A nested line is about to be written: every enclosing call that has
    // not shown itself yet must come first, outermost first.
    void writePendingHeaders(std::size_t below);
    // Writes what is buffered and gives the file its final name. False,
    // with `error`, when that fails; the trace is closed either way.
    bool close(std::string& error);
};

// The one trace of the process; defined with the rest of the layer's state
// (process/context.cpp), which closes it last.
extern TraceState theTrace;

inline TraceState& traceState() {
    return theTrace;
}

}  // namespace platform::trace
