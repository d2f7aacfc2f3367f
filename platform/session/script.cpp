#include "session/script.h"

#include <charconv>

#include "core/text.h"

namespace platform {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Splits off the first word of `text`.
std::string_view firstWord(std::string_view& text) {
    text = trimmed(text);
    const std::size_t end = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : trimmed(text.substr(end));
    return word;
}

template <typename T>
bool parseNumber(std::string_view word, T low, T high, T& value) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return !word.empty() && ec == std::errc{} && ptr == end && value >= low && value <= high;
}

}  // namespace

bool parseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error) {
    using Kind = ScriptStep::Kind;
    steps.clear();
    while (!text.empty()) {
        const std::size_t semicolon = text.find(';');
        std::string_view rest = text.substr(0, semicolon);
        text =
            semicolon == std::string_view::npos ? std::string_view{} : text.substr(semicolon + 1);
        const std::string stepText(trimmed(rest));
        if (stepText.empty()) continue;
        const auto fail = [&](const std::string& why) {
            error = "step '" + withControlsEscaped(stepText) + "': " + why;
            return false;
        };

        ScriptStep step;
        const std::string_view word = firstWord(rest);
        if (word == "ticks") {
            step.kind = Kind::Ticks;
            if (!parseNumber<std::int64_t>(firstWord(rest), 0, INT64_MAX / 2, step.count) ||
                !rest.empty())
                return fail("expected 'ticks N' with N a whole number of at least 0");
        } else if (word == "resize") {
            step.kind = Kind::Resize;
            if (!parseNumber(firstWord(rest), 0, 16384, step.width) ||
                !parseNumber(firstWord(rest), 0, 16384, step.height) || !rest.empty())
                return fail("expected 'resize W H' with W and H from 0 to 16384");
        } else if (word == "capture" || word == "trace") {
            step.kind = word == "capture" ? Kind::Capture : Kind::Trace;
            step.path = std::string(rest);
            if (step.path.empty()) return fail("expected a file name");
        } else {
            static constexpr std::pair<std::string_view, Kind> kPlain[] = {
                {"expose", Kind::Expose},   {"minimize", Kind::Minimize},
                {"restore", Kind::Restore}, {"maximize", Kind::Maximize},
                {"close", Kind::Close},
            };
            bool found = false;
            for (const auto& [name, kind] : kPlain) {
                if (word == name) {
                    step.kind = kind;
                    found = true;
                }
            }
            if (!found)
                return fail(
                    "unknown step; known: ticks, resize, expose, minimize, restore, maximize, "
                    "capture, trace, close");
            if (!rest.empty()) return fail("takes no arguments");
        }
        steps.push_back(std::move(step));
    }
    return true;
}

}  // namespace platform
