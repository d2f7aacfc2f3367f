// The ends of a run that leave no second word and tear nothing down.
//
// One failure can bring others after it (a full disk fails the capture,
// then the trace's last line): the first is reported and decides the exit
// code; what follows from it is not reported. A failure found where the
// window system's state may not be touched (inside Xlib's error or I/O
// handler, in the message box's child) ends the process with _exit once
// the trace and the recording are finished, so that no destructor runs
// that would call back into the window system.
#pragma once

#include <string_view>

namespace platform {

// True once an error that ends the run has been reported.
bool endingOnError();
// Records that the error ending the run with `code` was reported; the code
// of the first one, once there is one.
int endOnError(int code);

// Like exitWithError, but the process then leaves with _exit.
[[noreturn]] void exitWithErrorAtOnce(int code, std::string_view line);

// How an end of the layer's leaves: std::exit, or _exit once an end at
// once has begun.
[[noreturn]] void leaveProcess(int code);

}  // namespace platform
