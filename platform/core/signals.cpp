#include "core/signals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/error_line.h"
#include "core/output_file.h"
#include "core/trace_state.h"

namespace platform {
namespace {

const OutputFile* captureInProgress = nullptr;
const OutputFile* recordingInProgress = nullptr;
ObjectCounter objectCounter = nullptr;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "SIGQUIT";
    }
}

// Decimal digits of `value` at `out`, without the library's formatting,
// which a signal handler may not call. Returns the end.
char* appendNumber(char* out, unsigned long value) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

char* appendText(char* out, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void handle(int signal) {
    trace::TraceState& trace = trace::traceState();
    if (trace.busy) {
        trace.pendingSignal = signal;
        return;
    }
    endBySignal(signal);
}

}  // namespace

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kSignals) {
        // A signal the process was started with ignored (nohup's SIGHUP)
        // stays ignored: whoever started it asked for that.
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
    // A write to a pipe nobody reads any more, or beyond the file size
    // limit, fails like any other write (one line, exit code 2, temporary
    // files removed) instead of ending the run without a word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void setCaptureInProgress(const OutputFile* file) {
    captureInProgress = file;
}

void setRecordingInProgress(const OutputFile* file) {
    recordingInProgress = file;
}

void setObjectCounter(ObjectCounter counter) {
    objectCounter = counter;
}

void endBySignal(int signal) {
    for (const OutputFile* file : {captureInProgress, recordingInProgress})
        if (file && *file->temporaryName()) unlink(file->temporaryName());
    // The progress line is ended, so that the shell's prompt starts a line.
    if (statusLineOpen()) writeAll(STDERR_FILENO, "\n", 1);
    trace::TraceState& trace = trace::traceState();
    if (trace.file) {
        const int fd = trace.file->descriptor();
        writeAll(fd, trace.buffer.get(), trace.used);
        char line[128];
        char* end = line;
        // A call's line is written in pieces; one the signal cut short is
        // ended first, so that the closing line is a line of its own.
        if (trace.lastWritten != '\n') *end++ = '\n';
        end = appendText(end, "# exit ");
        end = appendNumber(end, 128 + static_cast<unsigned>(signal));
        end = appendText(end, " on ");
        end = appendText(end, signalName(signal));
        end = appendText(end, ", ");
        end = appendNumber(end, objectCounter ? objectCounter() : 0);
        end = appendText(end, " GDI objects left\n");
        writeAll(fd, line, static_cast<std::size_t>(end - line));
        close(fd);
        if (*trace.file->temporaryName())
            rename(trace.file->temporaryName(), trace.file->finalName());
    }
    // Dying of the signal itself tells the parent what ended the run.
    std::signal(signal, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace platform
