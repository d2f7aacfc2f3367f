/*
 * Builds the trace's lines and moves them through one buffer into an OutputFile. A Call takes a
 * record in traceState().open when it begins, gathers its arguments there, and is written when it
 * ends, or earlier when something nested has to be written first. Lines from calls, the window
 * procedure and comment() pass through TraceState::write(), which marks the state busy so that a
 * signal waits until the buffer and its count agree. close() gives the file its final name, while
 * failed() drops it and ends the run.
 */
#include "core/trace.h"

#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/error_line.h"
#include "core/signals.h"
#include "core/text.h"
#include "winapi.h"

namespace platform::trace {

TraceState::~TraceState() {
    // A trace still open here was never finished: what it holds is not a
    // whole trace, so its temporary file goes.
    if (file) file->abandon();
}

// The buffer goes to the file only when it is full and more text waits, so a full buffer can stay
// until the next call or close(). With 10 bytes free and 25 to store, 10 go in, the buffer is
// written out and the other 15 follow.
void TraceState::write(std::string_view text) {
    busy = 1;
    if (!text.empty()) lastWritten = text.back();
    while (!text.empty()) {
        if (used == kBufferSize) {
            std::string error;
            if (!file->write(buffer.get(), used, error)) {
                busy = 0;
                failed(error);
            }
            used = 0;
        }
        const std::size_t part = std::min(text.size(), kBufferSize - used);
        std::memcpy(buffer.get() + used, text.data(), part);
        used += part;
        text.remove_prefix(part);
    }
    busy = 0;
    if (pendingSignal) endBySignal(pendingSignal);
}

void TraceState::flushThrough(bool endOnFailure) {
    if (!file || used == 0 || !file->writesThrough()) return;
    busy = 1;
    std::string error;
    const bool written = file->write(buffer.get(), used, error);
    used = 0;
    busy = 0;
    if (!written && endOnFailure) failed(error);
    if (pendingSignal) endBySignal(pendingSignal);
}

// Puts out the calls in progress at depths under `below`, outermost first, so that a nested line
// follows its callers. The mark keeps a header from being written twice and tells end() that the
// result needs its own line.
void TraceState::writePendingHeaders(std::size_t below) {
    for (std::size_t i = 0; i < below; ++i) {
        OpenCall& call = open[i];
        if (call.headerWritten) continue;
        write(call.header);
        write(")\n");
        call.headerWritten = true;
    }
}

bool TraceState::close(std::string& error) {
    if (!file) return true;
    busy = 1;
    active = false;
    // Taking the file out of the state keeps the endBySignal() below from writing and closing it a
    // second time.
    std::unique_ptr<OutputFile> closing = std::move(file);
    // commit() runs only after a complete write; otherwise the file is abandoned as `closing` goes
    // out of scope, and the final name keeps what it held.
    const bool written = closing->write(buffer.get(), used, error) && closing->commit(error);
    used = 0;
    busy = 0;
    if (pendingSignal) endBySignal(pendingSignal);
    return written;
}

namespace {

// The first argument opens the parenthesis and later ones add a comma: Name, Name(1, Name(1, 2. An
// argument added after the header was written out would not show, so arguments come before any
// nested call.
void appendArgument(OpenCall& call, std::string_view text) {
    call.header += call.argsStarted ? ", " : "(";
    call.argsStarted = true;
    call.header += text;
}

std::string hexText(std::uint64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%" PRIX64, value);
    return buffer;
}

// Before a line of the layer's own on standard error, the trace's lines
// that came before it. A failure here is not what the line reports, so it
// waits for the trace's next write.
void flushBeforeLine() {
    traceState().flushThrough(false);
}

}  // namespace

namespace {

// Whether the path leads to the null device, which reads nothing back.
bool isNullDevice(const std::string& path) {
    struct stat given, null;
    // Comparing device numbers rather than names also catches a link to /dev/null or another node
    // for the same device.
    return stat(path.c_str(), &given) == 0 && stat("/dev/null", &null) == 0 &&
           S_ISCHR(given.st_mode) && given.st_rdev == null.st_rdev;
}

}  // namespace

bool openFile(const std::string& path, std::string& error, std::string_view source) {
    // A trace into the null device is no trace at all: nobody would read
    // the lines, so none are made and the drawing calls keep their fast
    // path (a script's `trace /dev/null` ends the trace before it).
    if (isNullDevice(path)) {
        close();
        return true;
    }
    // Opened before the earlier trace is closed, so that a path that cannot be written leaves that
    // trace open.
    auto file = OutputFile::open(path, error);
    if (!file) return false;
    // The earlier trace is complete before the new one starts, even when
    // both have the same name: the new one then replaces it whole.
    close();
    TraceState& state = traceState();
    state.file = std::move(file);
    // Set after close(), which names the earlier trace's source if closing it fails.
    state.source = source;
    state.active = true;
    setBeforeLine(flushBeforeLine);
    return true;
}

void close() {
    TraceState& state = traceState();
    std::string error;
    if (!state.close(error)) exitWithError(ExitCode::Failed, state.source + ": " + error);
}

void failed(const std::string& error) {
    TraceState& state = traceState();
    // Turned off first, so that exitWithError() does not try to finish a trace whose file is gone.
    state.active = false;
    state.file->abandon();
    state.file.reset();
    state.used = 0;
    exitWithError(ExitCode::Failed, state.source + ": " + error);
}

void Call::begin(const char* name) {
    // Records outlive their calls and are used again at the same depth, so `open` grows only when
    // calls nest deeper than before.
    if (traceState().open.size() <= traceState().depth) traceState().open.emplace_back();
    OpenCall& call = traceState().open[traceState().depth];
    call.header.assign(name);
    call.name = name;
    call.argsStarted = false;
    call.headerWritten = false;
    call.result.clear();
    depth_ = traceState().depth++;
}

// If A(1) calls B(2), which returns 5, B ends first: it puts out A(1) as a line, then B(2) -> 5,
// and A's result later follows as A -> 7. Without B the same call is the one line A(1) -> 7.
void Call::end() {
    // The file may have changed under a call in progress (a script step that
    // switches trace files); the call is still completed on the new one.
    if (!traceState().file) {
        // The depth is given back even without a file, or later calls would be recorded too deep.
        traceState().depth = depth_;
        return;
    }
    OpenCall& call = traceState().open[depth_];
    traceState().writePendingHeaders(depth_);
    if (!call.headerWritten) {
        traceState().write(call.header);
        traceState().write(call.argsStarted ? ")" : "()");
        if (!call.result.empty()) {
            traceState().write(" -> ");
            traceState().write(call.result);
        }
        traceState().write("\n");
    } else if (!call.result.empty()) {
        // Also the path for a call whose header went to an earlier file: the new one gets just its
        // result line. A call without a result adds nothing here.
        traceState().write(call.name);
        traceState().write(" -> ");
        traceState().write(call.result);
        traceState().write("\n");
    }
    traceState().depth = depth_;
}

void Call::addInteger(std::int64_t value) {
    appendArgument(traceState().open[depth_], std::to_string(value));
}

void Call::addHex(std::uint64_t value) {
    appendArgument(traceState().open[depth_], hexText(value));
}

void Call::addHandle(const void* value) {
    appendArgument(traceState().open[depth_],
                   value ? hexText(reinterpret_cast<std::uintptr_t>(value)) : "NULL");
}

void Call::addText(const char* value) {
    // Null is caught first, since textOrNumberForTrace() would write it as 0 instead of NULL.
    appendArgument(traceState().open[depth_], value ? textOrNumberForTrace(value) : "NULL");
}

void Call::addRaw(std::string_view value) {
    appendArgument(traceState().open[depth_], value);
}

void Call::setResultInteger(std::int64_t value) {
    // on_ was fixed when the call began, so the trace may have been closed since; the result is
    // then not kept, as end() would write nothing.
    if (traceState().file) traceState().open[depth_].result = std::to_string(value);
}

void Call::setResultHandle(const void* value) {
    if (traceState().file)
        traceState().open[depth_].result =
            value ? hexText(reinterpret_cast<std::uintptr_t>(value)) : "NULL";
}

void windowProcedureCalled(const void* window, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t lParam, const char* lParamRecord) {
    if (!traceState().active) return;
    // Every call in progress counts here, the innermost too, unlike in end(), which leaves its own
    // call out.
    traceState().writePendingHeaders(traceState().depth);
    std::string line = "WndProc(";
    line += window ? hexText(reinterpret_cast<std::uintptr_t>(window)) : "NULL";
    line += ", " + messageName(message);
    line += ", " + hexText(wParam);
    line += ", ";
    line += lParamRecord ? std::string(lParamRecord) : hexText(static_cast<std::uint64_t>(lParam));
    line += ")\n";
    traceState().write(line);
}

void windowProcedureReturned(std::intptr_t result) {
    if (!traceState().active) return;
    traceState().writePendingHeaders(traceState().depth);
    traceState().write("WndProc -> " + std::to_string(result) + "\n");
}

void comment(std::string_view text) {
    if (!traceState().active) return;
    traceState().writePendingHeaders(traceState().depth);
    // A signal between these writes ends the run with the line cut short; endBySignal() sees that
    // from lastWritten and adds the newline before its closing line.
    traceState().write("# ");
    traceState().write(text);
    traceState().write("\n");
}

std::string messageName(std::uint32_t message) {
    switch (message) {
// Label and text come from one spelling, so a name cannot drift from its number.
#define PLATFORM_MESSAGE_NAME(name) \
    case name:                      \
        return #name;
        PLATFORM_MESSAGE_NAME(WM_NULL)
        PLATFORM_MESSAGE_NAME(WM_CREATE)
        PLATFORM_MESSAGE_NAME(WM_DESTROY)
        PLATFORM_MESSAGE_NAME(WM_MOVE)
        PLATFORM_MESSAGE_NAME(WM_SIZE)
        PLATFORM_MESSAGE_NAME(WM_ACTIVATE)
        PLATFORM_MESSAGE_NAME(WM_SETFOCUS)
        PLATFORM_MESSAGE_NAME(WM_KILLFOCUS)
        PLATFORM_MESSAGE_NAME(WM_SETTEXT)
        PLATFORM_MESSAGE_NAME(WM_PAINT)
        PLATFORM_MESSAGE_NAME(WM_CLOSE)
        PLATFORM_MESSAGE_NAME(WM_QUIT)
        PLATFORM_MESSAGE_NAME(WM_ERASEBKGND)
        PLATFORM_MESSAGE_NAME(WM_SHOWWINDOW)
        PLATFORM_MESSAGE_NAME(WM_GETMINMAXINFO)
        PLATFORM_MESSAGE_NAME(WM_NCCREATE)
        PLATFORM_MESSAGE_NAME(WM_NCDESTROY)
        PLATFORM_MESSAGE_NAME(WM_NCCALCSIZE)
        PLATFORM_MESSAGE_NAME(WM_KEYDOWN)
        PLATFORM_MESSAGE_NAME(WM_KEYUP)
        PLATFORM_MESSAGE_NAME(WM_CHAR)
        PLATFORM_MESSAGE_NAME(WM_SYSKEYDOWN)
        PLATFORM_MESSAGE_NAME(WM_SYSKEYUP)
        PLATFORM_MESSAGE_NAME(WM_SYSCHAR)
        PLATFORM_MESSAGE_NAME(WM_SYSCOMMAND)
        PLATFORM_MESSAGE_NAME(WM_TIMER)
        PLATFORM_MESSAGE_NAME(WM_MOUSEMOVE)
        PLATFORM_MESSAGE_NAME(WM_LBUTTONDOWN)
        PLATFORM_MESSAGE_NAME(WM_LBUTTONUP)
        PLATFORM_MESSAGE_NAME(WM_RBUTTONDOWN)
        PLATFORM_MESSAGE_NAME(WM_RBUTTONUP)
        PLATFORM_MESSAGE_NAME(WM_MBUTTONDOWN)
        PLATFORM_MESSAGE_NAME(WM_MBUTTONUP)
        PLATFORM_MESSAGE_NAME(WM_MOUSEWHEEL)
#undef PLATFORM_MESSAGE_NAME
        default:
            return std::to_string(message);
    }
}

}  // namespace platform::trace
