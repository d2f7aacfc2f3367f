// A scripted session (PLATFORM_SCRIPT): what the user does, step by step.
//
//   ticks N       let N more timer messages be handled, each with its paint
//   resize W H    the user sizes the window to a W x H client area
//   expose        the whole client area is uncovered
//   minimize, restore, maximize
//   capture FILE  write the client area as a PNG
//   trace FILE    from here on, write the trace to FILE
//   close         the user closes the window
//
// Steps are separated by ';'. Parsing is all this file does; the session
// runner in user32 carries the steps out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptStep {
    enum class Kind { Ticks, Resize, Expose, Minimize, Restore, Maximize, Capture, Trace, Close };
    Kind kind = Kind::Ticks;
    std::int64_t count = 0;  // ticks
    int width = 0;           // resize
    int height = 0;
    std::string path;  // capture, trace
};

// False, with `error` saying which step is wrong and why.
bool parseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error);

}  // namespace platform
