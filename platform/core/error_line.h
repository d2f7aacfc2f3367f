// What the layer writes to standard error: its error lines, the lines of
// message boxes that nobody is there to answer, and the one fatal path.
//
// Every line starts on a line of its own: a status line that is being
// rewritten in place (the progress line of a scripted session) is ended
// first. Control bytes are shown as \xNN, as the trace shows them.
#pragma once

#include <csignal>
#include <string>
#include <string_view>

#include "core/exit_code.h"

namespace platform {

// The program's name, which starts every error line.
void setProgramName(std::string name);
const std::string& programName();

// An error of the layer as one line: the program's name first, escaped as
// the line is (a link to a program can be named with any bytes). Nothing
// once an error is ending the run.
void reportError(std::string_view line);

// A message box shown as a line, `caption: text`, for runs where nobody can
// answer a box on a display.
void reportMessageBox(std::string_view caption, std::string_view text);

// A line that is rewritten in place with a carriage return and is not yet
// ended. Whoever writes such a line says so here, so that the next line
// written (or a signal's end) ends it first.
void setStatusLineOpen(bool open);
bool statusLineOpen();
// Ends the status line, if one is open.
void breakStatusLine();

// What must be written out when the run ends early: installed by the top
// of the layer (the trace's closing line and the recording), called with
// the exit code by exitWithError before the process ends.
using FinishRun = void (*)(int code);
void setFinishRun(FinishRun finish);

// What must go out before each line written here: installed by the trace,
// which writes out what it holds for a terminal or a pipe, so that its
// lines and these come in the order they happened.
using BeforeLine = void (*)();
void setBeforeLine(BeforeLine before);

// Ends the process from anywhere inside the layer: the error reported, what
// the run wrote finished, exit code `code`. One failure can bring others
// after it (a full disk fails the capture, then the trace's last line):
// the first is reported and decides the exit code; what follows from it is
// not reported, and ends the process at once with that code.
[[noreturn]] void exitWithError(ExitCode code, std::string_view line);

// The same for a failure found where the window system's state may not be
// touched (inside Xlib's error or I/O handler): once the trace and the
// recording are finished the process leaves with _exit, so that no
// destructor runs that would call back into the window system.
[[noreturn]] void exitWithErrorAtOnce(ExitCode code, std::string_view line);

// True once an error that ends the run has been reported.
bool endingOnError();

}  // namespace platform
