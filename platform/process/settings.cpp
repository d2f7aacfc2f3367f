#include "process/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "core/failures.h"
#include "core/text.h"
#include "winapi.h"

#ifdef __EMSCRIPTEN__
#include "process/browser_limits.h"
#endif

extern char** environ;

namespace platform {
namespace {

// A variable set to nothing counts as unset: `PLATFORM_ZOOM=` keeps the default scale.
const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The whole of `word` as a number from `low` to `high`.
bool wholeNumber(std::string_view word, int low, int high, int& value) {
    const char* end = word.data() + word.size();
    // from_chars stops at the first character that does not fit, so "12a" gives 12 with ptr at the
    // 'a', and the end test rejects it. `value` may be written even when the range test fails, so
    // use it only on true.
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return !word.empty() && ec == std::errc{} && ptr == end && value >= low && value <= high;
}

bool parseClientSize(std::string_view text, ClientSize& size) {
    // Split at the first x: "640x480" gives 640 and 480, while "640x480x2" leaves "480x2", which
    // is no number.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    return wholeNumber(text.substr(0, x), 0, 16384, size.width) &&
           wholeNumber(text.substr(x + 1), 0, 16384, size.height);
}

constexpr std::string_view kPrefix = "PLATFORM_";

// How many bytes must be inserted, removed or replaced to turn one word
// into the other, letters compared without their case.
std::size_t editDistance(std::string_view a, std::string_view b) {
    const auto same = [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    };
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min(
                {above + 1, row[j - 1] + 1, diagonal + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The setting a misspelt name most likely meant: the nearest by edit
// distance after the prefix, if it is near enough to be a slip (a third of
// the longer word, at least one byte), the first in the table on a tie.
const char* closestSetting(std::string_view name) {
    // Nobody mistypes a name that long by a slip, and comparing it would
    // cost its length times every setting's.
    if (name.size() > kLongestValueInLine) return nullptr;
    const std::string_view typed = name.substr(kPrefix.size());
    const char* closest = nullptr;
    std::size_t best = 0;
    for (const SettingInfo& setting : kSettings) {
        const std::string_view known = std::string_view(setting.name).substr(kPrefix.size());
        const std::size_t distance = editDistance(typed, known);
        const std::size_t near = std::max<std::size_t>(1, std::max(typed.size(), known.size()) / 3);
        if (distance <= near && (!closest || distance < best)) {
            closest = setting.name;
            best = distance;
        }
    }
    return closest;
}

bool isSetting(std::string_view name) {
    return std::any_of(std::begin(kSettings), std::end(kSettings),
                       [&](const SettingInfo& setting) { return name == setting.name; });
}

// One line for each variable of the environment that carries the prefix
// and is not a setting, in the order of their names: a misspelt setting
// would otherwise leave the run looking as if the setting did nothing.
std::vector<std::string> unknownNames() {
    std::vector<std::string> names;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view variable(*entry);
        const std::string_view name = variable.substr(0, variable.find('='));
        if (name.starts_with(kPrefix) && !isSetting(name)) names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<std::string> lines;
    for (const std::string& name : names) {
        std::string line = shortenedForLine(name) + " is not a setting; ";
        if (const char* closest = closestSetting(name)) {
            line += "did you mean ";
            line += closest;
            line += "?";
        } else {
            line += "known:";
            for (const SettingInfo& setting : kSettings) {
                line += line.back() == ':' ? " " : ", ";
                line += setting.name;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

bool readSettings(Settings& settings, std::string& error) {
    settings.warnings = unknownNames();
    if (const char* value = variable("PLATFORM_BACKEND")) {
        const std::string_view text(value);
        if (text == "headless")
            settings.backend = Settings::BackendChoice::Headless;
        else if (text == "window")
            settings.backend = Settings::BackendChoice::Window;
        else {
            error = "PLATFORM_BACKEND: " + quotedForLine(text) + " is not headless or window";
            return false;
        }
    }
    if (const char* value = std::getenv("PLATFORM_SCRIPT")) {
        std::vector<ScriptStep> steps;
        std::string why;
        if (!parseScript(value, steps, why)) {
            error = "PLATFORM_SCRIPT: " + why;
            return false;
        }
        settings.script = std::move(steps);
    }
    if (const char* value = variable("PLATFORM_CLIENT")) {
        ClientSize size;
        if (!parseClientSize(value, size)) {
            error = "PLATFORM_CLIENT: " + quotedForLine(value) +
                    " is not WIDTHxHEIGHT with each from 0 to 16384";
            return false;
        }
        settings.client = size;
    }
    if (const char* value = variable("PLATFORM_SHOW")) {
        const std::string_view text(value);
        if (text == "normal")
            settings.showCommand = SW_SHOWNORMAL;
        else if (text == "minimized")
            settings.showCommand = SW_SHOWMINIMIZED;
        else if (text == "maximized")
            settings.showCommand = SW_SHOWMAXIMIZED;
        else if (text == "hidden")
            settings.showCommand = SW_HIDE;
        else {
            error = "PLATFORM_SHOW: " + quotedForLine(text) +
                    " is not normal, minimized, maximized or hidden";
            return false;
        }
    }
    if (const char* value = variable("PLATFORM_FAIL")) {
        std::string why;
        if (!parseOperations(value, settings.failing, why)) {
            error = "PLATFORM_FAIL: " + why;
            return false;
        }
    }
    if (const char* value = variable("PLATFORM_TRACE")) settings.tracePath = value;
    if (const char* value = variable("PLATFORM_CAPTURE")) settings.captureDir = value;
    if (const char* value = variable("PLATFORM_FINGERPRINT")) settings.fingerprintPath = value;
    if (const char* value = variable("PLATFORM_RECORD")) settings.recordPath = value;
    if (const char* value = variable("PLATFORM_ZOOM")) {
        int zoom = 0;
        if (!wholeNumber(value, 1, 8, zoom)) {
            error = "PLATFORM_ZOOM: " + quotedForLine(value) + " is not a whole number from 1 to 8";
            return false;
        }
        settings.zoom = zoom;
    }
    if (const char* value = variable("PLATFORM_START")) {
        std::string_view text(value);
        constexpr std::string_view kPaused = ",paused";
        settings.startPaused = text.ends_with(kPaused);
        if (settings.startPaused) text.remove_suffix(kPaused.size());
        int tick = 0;
        if (!wholeNumber(text, 0, kLatestStartTick, tick)) {
            error = "PLATFORM_START: " + quotedForLine(value) +
                    " is not N or N,paused with N a whole number from 0 to " +
                    std::to_string(kLatestStartTick);
            return false;
        }
        settings.startTick = tick;
    }
#ifdef __EMSCRIPTEN__
    // What the browser cannot do is refused here, with the values it cannot
    // use, so that nothing of a refused run is applied.
    return withinBrowserLimits(settings, error);
#else
    return true;
#endif
}

}  // namespace platform
