// The layer's own settings, read from the environment once at start-up.
// The programs never read them. Reading them is all this file does:
// start-up (main.cpp) applies them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "core/operations.h"
#include "session/script.h"

namespace platform {

// Every setting's name, in one place: the reader below, and the build's
// lists of variables to clear around a run of a program (which read this
// list from this file), take them from here.
// clang-format off
#define PLATFORM_SETTINGS(X) \
    X(PLATFORM_BACKEND)  /* headless | window */ \
    X(PLATFORM_SCRIPT)   /* a scripted session (session/script.h) */ \
    X(PLATFORM_CLIENT)   /* WxH, the first window's client area */ \
    X(PLATFORM_SHOW)     /* normal | minimized | maximized | hidden */ \
    X(PLATFORM_FAIL)     /* operations that fail when called (core/failures.h) */ \
    X(PLATFORM_TRACE)    /* the trace file (core/trace.h) */ \
    X(PLATFORM_CAPTURE)  /* a folder for every presented frame as PNG */ \
    X(PLATFORM_RECORD)   /* an animated GIF of every presented frame */
// clang-format on

constexpr const char* kSettingNames[] = {
#define PLATFORM_SETTING_NAME(name) #name,
    PLATFORM_SETTINGS(PLATFORM_SETTING_NAME)
#undef PLATFORM_SETTING_NAME
};

struct Settings {
    enum class BackendChoice { Default, Headless, Window };
    BackendChoice backend = BackendChoice::Default;
    std::optional<std::vector<ScriptStep>> script;
    std::optional<ClientSize> client;
    int showCommand = 1;  // SW_SHOWNORMAL
    OperationSet failing;
    std::string tracePath;
    std::string captureDir;
    std::string recordPath;
};

// Reads the settings from the environment. False, with `error` one line
// that names the setting, when a value is not one we understand.
bool readSettings(Settings& settings, std::string& error);

}  // namespace platform
