/*
 * Turns the text of a script into steps and back into text, with kStepTypes deciding both ways
 * which arguments a step takes. parseScript() cuts the text at each semicolon, looks the first
 * word up in the table and lets the row's argument kind choose how the rest is read. The helpers
 * work on one shrinking view: firstWord() takes a word off its front, so whatever is left at the
 * end of a step is a surplus argument and an error. The views point into the caller's text, and
 * what a step keeps is copied into its own strings.
 */
#include "session/script.h"

#include <charconv>

#include "core/text.h"

namespace platform {
namespace {

// Returns a narrower view of the same characters, so it lives only as long as the text behind it.
// Text of nothing but blanks comes back empty.
std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Splits off the first word of `text`.
std::string_view firstWord(std::string_view& text) {
    text = trimmed(text);
    // With "resize 640 480" the word is "resize" and `text` becomes "640 480". When no blank
    // follows, `end` is npos: the word is then all that is left and `text` must be emptied by
    // hand, as substr(npos) would throw.
    const std::size_t end = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : trimmed(text.substr(end));
    return word;
}

// True only when the whole word is one number from `low` to `high`: "12x" stops short of the end,
// and a number too large for T gives an error code. `value` may already be overwritten when the
// range check fails, so callers drop it on false.
template <typename T>
bool parseNumber(std::string_view word, T low, T high, T& value) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return !word.empty() && ec == std::errc{} && ptr == end && value >= low && value <= high;
}

// Each row in the place of its kind, so that stepType() is an index.
constexpr bool inKindOrder() {
    for (std::size_t i = 0; i < std::size(kStepTypes); ++i)
        if (static_cast<std::size_t>(kStepTypes[i].kind) != i) return false;
    return true;
}
// Both halves are needed: the first catches rows out of place, the second a table that is too
// short or too long. Zoom stands for the last kind, so a kind added after it must take its place
// here.
static_assert(inKindOrder() &&
              std::size(kStepTypes) == 1 + static_cast<std::size_t>(ScriptStep::Kind::Zoom));

// A speed as the user writes it, 1/8 to 8, and its power of two.
constexpr std::pair<std::string_view, int> kSpeeds[] = {
    {"1/8", -3}, {"1/4", -2}, {"1/2", -1}, {"1", 0}, {"2", 1}, {"4", 2}, {"8", 3},
};

// The match is exact, including case. The pointer is into the constant table, so it stays valid;
// null means there is no such step.
const StepType* stepNamed(std::string_view name) {
    for (const StepType& type : kStepTypes)
        if (type.name == name) return &type;
    return nullptr;
}

}  // namespace

std::string knownSteps() {
    std::string names;
    for (const StepType& type : kStepTypes) {
        if (!names.empty()) names += ", ";
        names += type.name;
    }
    return names;
}

// The reverse of parsing, in tidy form: a step read from "  resize  640   480 " is written "resize
// 640 480".
std::string writtenStep(const ScriptStep& step) {
    const StepType& type = stepType(step.kind);
    std::string text(type.name);
    const auto add = [&](const std::string& argument) {
        text += ' ';
        text += argument;
    };
    switch (type.arguments) {
        case StepArguments::None:
            break;
        case StepArguments::Count:
            add(std::to_string(step.count));
            break;
        case StepArguments::Size:
            add(std::to_string(step.width));
            add(std::to_string(step.height));
            break;
        case StepArguments::Path:
            add(step.path);
            break;
        case StepArguments::Paths:
            add(step.path);
            add(step.linesPath);
            break;
        // The step holds the power of two, so the user's spelling is looked up again: -2 gives
        // "1/4".
        case StepArguments::Speed:
            for (const auto& [written, log2] : kSpeeds)
                if (log2 == step.count) add(std::string(written));
            break;
        case StepArguments::Zoom:
            add(std::to_string(step.count));
            break;
    }
    return text;
}

// Clears `steps` first, and stops at the first bad step, leaving the good ones before it in
// `steps`; callers must therefore look at the result before using them. Empty text is a valid
// script of no steps, and `error` is written only on failure.
bool parseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error) {
    steps.clear();
    while (!text.empty()) {
        // The cut is made before anything else is looked at, so no argument, not even a file name,
        // can hold a semicolon.
        const std::size_t semicolon = text.find(';');
        std::string_view rest = text.substr(0, semicolon);
        text =
            semicolon == std::string_view::npos ? std::string_view{} : text.substr(semicolon + 1);
        // Copied before firstWord() eats into `rest`, so that an error can quote the whole step.
        // Blank steps are skipped, which allows a semicolon at the end or two in a row.
        const std::string stepText(trimmed(rest));
        if (stepText.empty()) continue;
        const auto fail = [&](const std::string& why) {
            error = "step " + quotedForLine(stepText) + ": " + why;
            return false;
        };

        const StepType* type = stepNamed(firstWord(rest));
        if (!type) return fail("unknown step; known: " + knownSteps());
        ScriptStep step;
        step.kind = type->kind;
        const std::string name(type->name);
        switch (type->arguments) {
            case StepArguments::None:
                if (!rest.empty()) return fail("takes no arguments");
                break;
            case StepArguments::Count:
                // T is named because the two limits have different types and could not be deduced.
                // The upper limit of half the range leaves room for adding the count to a running
                // total.
                if (!parseNumber<std::int64_t>(firstWord(rest), 0, INT64_MAX / 2, step.count) ||
                    !rest.empty())
                    return fail("expected '" + name + " N' with N a whole number of at least 0");
                break;
            case StepArguments::Size:
                // The order matters: || evaluates left to right, so the first word taken is the
                // width and the second the height. A missing word is empty and fails in
                // parseNumber().
                if (!parseNumber(firstWord(rest), 0, 16384, step.width) ||
                    !parseNumber(firstWord(rest), 0, 16384, step.height) || !rest.empty())
                    return fail("expected '" + name + " W H' with W and H from 0 to 16384");
                break;
            case StepArguments::Path:
                // firstWord() has already trimmed `rest`, so blanks inside the name are kept:
                // "capture my shot.png" writes to "my shot.png".
                step.path = std::string(rest);
                if (step.path.empty()) return fail("expected a file name");
                break;
            case StepArguments::Paths:
                // Checking the second name is enough to catch a missing first one, since once the
                // words run out firstWord() returns nothing but empty ones.
                step.path = std::string(firstWord(rest));
                step.linesPath = std::string(firstWord(rest));
                if (step.linesPath.empty() || !rest.empty())
                    return fail("expected '" + name +
                                " FRAMES LINES', two file names without spaces");
                break;
            case StepArguments::Speed: {
                const std::string_view word = firstWord(rest);
                bool known = false;
                // Speeds are compared as text, not as numbers, so "0.5" is refused although "1/2"
                // is known.
                for (const auto& [written, log2] : kSpeeds) {
                    if (word == written) {
                        step.count = log2;
                        known = true;
                    }
                }
                if (!known || !rest.empty())
                    return fail("expected '" + name +
                                " N' with N one of 1/8, 1/4, 1/2, 1, 2, 4, 8");
                break;
            }
            case StepArguments::Zoom:
                if (!parseNumber<std::int64_t>(firstWord(rest), 1, 8, step.count) || !rest.empty())
                    return fail("expected '" + name + " N' with N a whole number from 1 to 8");
                break;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

}  // namespace platform
