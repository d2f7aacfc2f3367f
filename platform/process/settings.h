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

// Every setting, in one place: its name, its values and what it does. The
// reader below, the layer's --help, and the build's lists of variables to
// clear around a run of a program (which read this list from this file)
// take them from here.
// clang-format off
#define PLATFORM_SETTINGS(X) \
    X(PLATFORM_BACKEND, "headless|window", "which backend shows the window") \
    X(PLATFORM_SCRIPT, "STEP; STEP...", "a scripted session: ticks N, resize W H, expose, ...") \
    X(PLATFORM_CLIENT, "WxH", "the first window's client area") \
    X(PLATFORM_SHOW, "normal|minimized|maximized|hidden", "the show command for WinMain") \
    X(PLATFORM_FAIL, "NAME,NAME...", "operations that fail when called") \
    X(PLATFORM_TRACE, "FILE", "every platform operation called, one line each") \
    X(PLATFORM_CAPTURE, "FOLDER", "every presented frame as frame-000001.png onwards") \
    X(PLATFORM_FINGERPRINT, "FILE", "every presented frame's size and pixel hash, one line each") \
    X(PLATFORM_RECORD, "FILE.gif", "every presented frame as one animated GIF") \
    X(PLATFORM_ZOOM, "1..8", "a window shows each pixel as an N x N block") \
    X(PLATFORM_START, "N[,paused]", "the first frame shown is tick N's (0 to 100000), paused if asked")
// clang-format on

// The furthest PLATFORM_START runs ahead: every tick is drawn, so this
// many take some 20 s of the slowest program (wavetilt) natively.
constexpr int kLatestStartTick = 100000;

struct SettingInfo {
    const char* name;
    const char* values;
    const char* meaning;
};

constexpr SettingInfo kSettings[] = {
#define PLATFORM_SETTING_INFO(name, values, meaning) {#name, values, meaning},
    PLATFORM_SETTINGS(PLATFORM_SETTING_INFO)
#undef PLATFORM_SETTING_INFO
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
    std::string fingerprintPath;
    std::string recordPath;
    // Each pixel of the window shown as a zoom x zoom block; unset, the
    // desktop's own scale.
    std::optional<int> zoom;
    // The tick the program runs ahead to before its first frame is shown,
    // and whether its clock is paused there.
    std::optional<int> startTick;
    bool startPaused = false;
    // Lines about the environment that do not stop the run: one for each
    // PLATFORM_ variable that is no setting, naming the setting it most
    // likely meant.
    std::vector<std::string> warnings;
};

// Reads the settings from the environment. False, with `error` one line
// that names the setting, when a value is not one we understand or, in the
// browser build, one it cannot use where it runs (browser_limits.h). The
// warnings are filled in either way, before any value is read.
bool readSettings(Settings& settings, std::string& error);

}  // namespace platform
