// The layer's two parsers on arbitrary text: the scripted session's steps
// (parseScript) and the settings read from the environment (readSettings).
//
// The whole input is a script. Split at its NUL bytes it is also the values
// of the PLATFORM_* variables, one field each in kVariables order (missing
// fields leave a variable unset), since an environment value cannot hold a
// NUL. Neither parser may crash; an error must be one non-empty line, since
// it is what a user sees on the terminal; and what a parser accepts must be
// well-formed: sizes and counts in their documented ranges, and a script
// that, written out again, parses to the same steps.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/failures.h"
#include "fuzz_input.h"
#include "process/context.h"
#include "process/settings.h"
#include "session/script.h"
#include "winapi.h"

namespace {

using fuzz::check;
using platform::ScriptStep;
using Kind = platform::ScriptStep::Kind;

constexpr const char* kVariables[] = {"PLATFORM_SCRIPT",  "PLATFORM_CLIENT",      "PLATFORM_FAIL",
                                      "PLATFORM_SHOW",    "PLATFORM_BACKEND",     "PLATFORM_TRACE",
                                      "PLATFORM_CAPTURE", "PLATFORM_FINGERPRINT", "PLATFORM_START"};
constexpr std::size_t kVariableCount = std::size(kVariables);

void checkOneLine(const std::string& error) {
    check(!error.empty(), "an error is empty");
    check(error.find_first_of("\n\r") == std::string::npos, "an error is more than one line");
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool sameSteps(const std::vector<ScriptStep>& a, const std::vector<ScriptStep>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].count != b[i].count || a[i].width != b[i].width ||
            a[i].height != b[i].height || a[i].path != b[i].path)
            return false;
    }
    return true;
}

// The steps as a user would write them.
std::string written(const std::vector<ScriptStep>& steps) {
    std::string text;
    for (const ScriptStep& step : steps) {
        if (!text.empty()) text += "; ";
        text += platform::writtenStep(step);
    }
    return text;
}

void checkStep(const ScriptStep& step) {
    const bool hasPath = platform::stepType(step.kind).arguments == platform::StepArguments::Path;
    check(step.kind >= Kind::Ticks && step.kind <= Kind::Zoom, "a step of no known kind");
    check(step.count >= 0 && step.count <= INT64_MAX / 2, "ticks out of range");
    check(step.kind == Kind::Ticks || step.kind == Kind::Speed || step.kind == Kind::Zoom ||
              step.count == 0,
          "a count on a step that takes none");
    check(step.width >= 0 && step.width <= 16384 && step.height >= 0 && step.height <= 16384,
          "a resize out of range");
    check(step.kind == Kind::Resize || (step.width == 0 && step.height == 0),
          "a size on a step that takes none");
    check(hasPath != step.path.empty(), "a file name missing, or on a step that takes none");
    if (hasPath)
        check(step.path.find(';') == std::string::npos && !isSpace(step.path.front()) &&
                  !isSpace(step.path.back()),
              "a file name with a separator or untrimmed");
}

// Parses `text` and checks the result; true when it was accepted.
bool checkScript(std::string_view text, std::vector<ScriptStep>& steps) {
    std::string error;
    if (!platform::parseScript(text, steps, error)) {
        checkOneLine(error);
        check(error.rfind("step '", 0) == 0, "a script error that does not name its step");
        return false;
    }
    for (const ScriptStep& step : steps) checkStep(step);
    std::vector<ScriptStep> again;
    check(platform::parseScript(written(steps), again, error) && sameSteps(steps, again),
          "a script written out again does not parse to the same steps");
    return true;
}

struct Environment {
    // Null for a variable left unset.
    const std::string* values[kVariableCount] = {};

    const std::string* of(std::string_view name) const {
        for (std::size_t i = 0; i < kVariableCount; ++i)
            if (name == kVariables[i]) return values[i];
        return nullptr;
    }

    // Sets the variables in `only` (all when it is kVariableCount) and
    // unsets the others. glibc's setenv keeps every value it was ever given,
    // which over millions of executions is gigabytes, so the variables are
    // put with putenv from buffers of our own, each taken out of the
    // environment before its buffer is rewritten.
    void apply(std::size_t only = kVariableCount) const {
        static std::string entries[kVariableCount];
        for (std::size_t i = 0; i < kVariableCount; ++i) {
            unsetenv(kVariables[i]);
            if (values[i] && (only == kVariableCount || only == i)) {
                entries[i] = std::string(kVariables[i]) + "=" + *values[i];
                putenv(entries[i].data());
            }
        }
    }
};

bool read(const Environment& environment, std::size_t only, platform::Settings& settings,
          std::string& error) {
    platform::reset();
    environment.apply(only);
    return platform::readSettings(settings, error);
}

void checkSettings(const Environment& environment) {
    // Each variable alone, then all together: the settings are accepted
    // when and only when each value is.
    bool allAccepted = true;
    for (std::size_t i = 0; i < kVariableCount; ++i) {
        if (!environment.values[i]) continue;
        platform::Settings settings;
        std::string error;
        if (!read(environment, i, settings, error)) {
            allAccepted = false;
            checkOneLine(error);
            check(error.rfind(std::string(kVariables[i]) + ": ", 0) == 0,
                  "a settings error that does not start with its variable's name");
        }
    }

    platform::Settings settings;
    std::string error;
    const bool accepted = read(environment, kVariableCount, settings, error);
    check(accepted == allAccepted, "the settings together are judged unlike each alone");
    if (!accepted) {
        checkOneLine(error);
        return;
    }

    // Empty values count as unset, except for the script, where an empty
    // one is an empty session.
    const auto given = [&](const char* name) -> std::string {
        const std::string* value = environment.of(name);
        return value ? *value : std::string();
    };
    using Choice = platform::Settings::BackendChoice;
    const std::string backend = given("PLATFORM_BACKEND");
    check(settings.backend == (backend == "headless" ? Choice::Headless
                               : backend == "window" ? Choice::Window
                                                     : Choice::Default),
          "PLATFORM_BACKEND read wrong");
    if (const std::string* script = environment.of("PLATFORM_SCRIPT")) {
        std::vector<ScriptStep> steps;
        check(settings.script.has_value() && checkScript(*script, steps) &&
                  sameSteps(*settings.script, steps),
              "PLATFORM_SCRIPT read unlike parseScript reads it");
    } else {
        check(!settings.script.has_value(), "a script with PLATFORM_SCRIPT unset");
    }
    check(settings.client.has_value() == !given("PLATFORM_CLIENT").empty(),
          "PLATFORM_CLIENT read wrong");
    if (settings.client)
        check(settings.client->width >= 0 && settings.client->width <= 16384 &&
                  settings.client->height >= 0 && settings.client->height <= 16384,
              "PLATFORM_CLIENT out of range");
    const std::string show = given("PLATFORM_SHOW");
    check(settings.showCommand == (show == "minimized"   ? SW_SHOWMINIMIZED
                                   : show == "maximized" ? SW_SHOWMAXIMIZED
                                   : show == "hidden"    ? SW_HIDE
                                                         : SW_SHOWNORMAL),
          "PLATFORM_SHOW read wrong");
    platform::OperationSet named;
    std::string why;
    check(
        platform::parseOperations(given("PLATFORM_FAIL"), named, why) && settings.failing == named,
        "PLATFORM_FAIL read unlike parseOperations reads it");
    check(settings.tracePath == given("PLATFORM_TRACE"), "PLATFORM_TRACE kept wrong");
    check(settings.captureDir == given("PLATFORM_CAPTURE"), "PLATFORM_CAPTURE kept wrong");
    check(settings.fingerprintPath == given("PLATFORM_FINGERPRINT"),
          "PLATFORM_FINGERPRINT kept wrong");
    const std::string start = given("PLATFORM_START");
    check(settings.startTick.has_value() == !start.empty(), "PLATFORM_START read wrong");
    if (settings.startTick)
        check(*settings.startTick >= 0 && *settings.startTick <= platform::kLatestStartTick &&
                  settings.startPaused == start.ends_with(",paused"),
              "PLATFORM_START out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::string_view text = in.rest();

    std::vector<ScriptStep> steps;
    checkScript(text, steps);

    std::string fields[kVariableCount];
    Environment environment;
    std::size_t start = 0;
    for (std::size_t i = 0; i < kVariableCount && start <= text.size(); ++i) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        fields[i] = std::string(text.substr(start, end - start));
        environment.values[i] = &fields[i];
        start = end + 1;
    }
    checkSettings(environment);

    environment = Environment{};
    environment.apply();
    platform::reset();
    return 0;
}
