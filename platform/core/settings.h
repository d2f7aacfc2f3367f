// The layer's own settings, read from the environment once at start-up.
// The programs never read them.
//
//   PLATFORM_BACKEND  headless | window
//   PLATFORM_SCRIPT   a scripted session (see script.h)
//   PLATFORM_CLIENT   WxH, the initial client area
//   PLATFORM_SHOW     normal | minimized | maximized | hidden
//   PLATFORM_FAIL     operations that fail when called (see failures.h)
//   PLATFORM_TRACE    the trace file (see trace.h)
//   PLATFORM_CAPTURE  a folder for every presented frame as PNG
//   PLATFORM_RECORD   an animated GIF of every presented frame
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "session/script.h"

namespace platform {

struct Settings {
    enum class BackendChoice { Default, Headless, Window };
    BackendChoice backend = BackendChoice::Default;
    std::optional<std::vector<ScriptStep>> script;
    std::optional<ClientSize> client;
    int showCommand = 1;  // SW_SHOWNORMAL
    std::string failing;
    std::string tracePath;
    std::string captureDir;
    std::string recordPath;
};

// Reads the settings from the environment. False, with `error` one line
// that names the setting, when a value is not one we understand.
bool readSettings(Settings& settings, std::string& error);

}  // namespace platform
