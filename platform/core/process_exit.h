// The ends of a process on our layer.
//
// Exit codes, besides what WinMain returns: 1 when the display went away
// under the program, 2 for a setting the layer cannot use or a scripted
// step or capture that failed, 3 when a scripted session closed the window
// and the program went on running, 4 when the window system cannot create
// the window or gives it nothing to show frames in.
#pragma once

#include <string_view>

namespace platform {

// Ends the trace with the layer's closing line, `# exit CODE, N GDI objects
// left`, and closes it.
void finishTrace(int code);

// An error of the layer as one line on standard error: the program's name
// first, control bytes shown as \xNN, as the trace shows them.
void reportError(std::string_view line);

// Ends the process from anywhere inside the layer: the error reported, the
// trace finished and closed, exit code `code`.
[[noreturn]] void exitWithError(int code, std::string_view line);

}  // namespace platform
