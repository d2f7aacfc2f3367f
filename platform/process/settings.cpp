#include "process/settings.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "core/failures.h"
#include "core/text.h"
#include "winapi.h"

#ifdef __EMSCRIPTEN__
#include "process/browser_limits.h"
#endif

namespace platform {
namespace {

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The whole of `word` as a number from `low` to `high`.
bool wholeNumber(std::string_view word, int low, int high, int& value) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return !word.empty() && ec == std::errc{} && ptr == end && value >= low && value <= high;
}

bool parseClientSize(std::string_view text, ClientSize& size) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    return wholeNumber(text.substr(0, x), 0, 16384, size.width) &&
           wholeNumber(text.substr(x + 1), 0, 16384, size.height);
}

}  // namespace

bool readSettings(Settings& settings, std::string& error) {
    if (const char* value = variable("PLATFORM_BACKEND")) {
        const std::string_view text(value);
        if (text == "headless")
            settings.backend = Settings::BackendChoice::Headless;
        else if (text == "window")
            settings.backend = Settings::BackendChoice::Window;
        else {
            error =
                "PLATFORM_BACKEND: '" + withControlsEscaped(text) + "' is not headless or window";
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
            error = "PLATFORM_CLIENT: '" + withControlsEscaped(value) +
                    "' is not WIDTHxHEIGHT with each from 0 to 16384";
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
            error = "PLATFORM_SHOW: '" + withControlsEscaped(text) +
                    "' is not normal, minimized, maximized or hidden";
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
            error = "PLATFORM_ZOOM: '" + withControlsEscaped(value) +
                    "' is not a whole number from 1 to 8";
            return false;
        }
        settings.zoom = zoom;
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
