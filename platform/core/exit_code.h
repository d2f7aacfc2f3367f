// The exit codes of a run on our layer, besides what WinMain returns (0 for
// the four programs, after a normal close and after a start-up failure
// they report themselves) and 128 + N for a run that signal N ended.
#pragma once

namespace platform {

enum class ExitCode : int {
    // The display went away under the program.
    DisplayLost = 1,
    // A setting the layer cannot use, a scripted step or capture that
    // failed, or a file of the layer's (trace, capture, recording) that
    // could not be written.
    Failed = 2,
    // A scripted session closed the window and the program went on running.
    DidNotEnd = 3,
    // The window system cannot create the window or gives it nothing to
    // show frames in.
    CannotShow = 4,
};

constexpr int code(ExitCode exit) {
    return static_cast<int>(exit);
}

}  // namespace platform
