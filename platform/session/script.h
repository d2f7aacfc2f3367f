// A scripted session (PLATFORM_SCRIPT): what the user does, step by step.
// Steps are separated by ';'. Every step the script can hold is in
// kStepTypes below, the one table that the parser, its list of known steps,
// the runner (session.cpp) and the fuzzer read; a new step is a row there
// and its case in the runner's begin() and done().
//
// Parsing is all this file does; session.h carries the steps out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptStep {
    enum class Kind {
        Ticks,
        Until,
        Resize,
        Expose,
        Minimize,
        Restore,
        Maximize,
        Capture,
        Fingerprint,
        Frame,
        Judge,
        Trace,
        Close,
        Pause,
        Resume,
        Speed,
        Zoom,
    };
    Kind kind = Kind::Ticks;
    std::int64_t count = 0;  // ticks; until's milliseconds; speed as a power of two; zoom
    int width = 0;           // resize
    int height = 0;
    std::string path;       // capture, fingerprint, frame, trace; judge's frames file
    std::string linesPath;  // the file judge adds its lines to
};

// What a step takes after its name.
enum class StepArguments {
    None,
    Count,  // a whole number from 0 to INT64_MAX / 2
    Size,   // W H, each from 0 to 16384
    Path,   // the rest of the step, a file name
    Paths,  // two file names, neither with a space in it
    Speed,  // 1/8, 1/4, 1/2, 1, 2, 4 or 8
    Zoom,   // a whole number from 1 to 8
};

struct StepType {
    ScriptStep::Kind kind;
    std::string_view name;
    StepArguments arguments;
    // Whether the step asks the window system for something and waits for
    // its answer: headless answers before the step returns, a desktop
    // window when its window manager gets to it, within the backend's
    // patience.
    bool waitsOnWindowSystem;
    // What it does, for the user: a headless run and a window do the same.
    std::string_view meaning;
};

// In the order of ScriptStep::Kind.
inline constexpr StepType kStepTypes[] = {
    {ScriptStep::Kind::Ticks, "ticks", StepArguments::Count, false,
     "let N more timer messages be handled, each with its paint"},
    {ScriptStep::Kind::Until, "until", StepArguments::Count, false,
     "let the program run until its clock is N ms past the run's start and it has handled "
     "everything due by then: timers fire as they fall due, GetTickCount and Sleep see the time"},
    {ScriptStep::Kind::Resize, "resize", StepArguments::Size, true,
     "the user sizes the window to a W x H client area"},
    {ScriptStep::Kind::Expose, "expose", StepArguments::None, true,
     "the whole client area is uncovered"},
    {ScriptStep::Kind::Minimize, "minimize", StepArguments::None, true,
     "the user minimises the window"},
    {ScriptStep::Kind::Restore, "restore", StepArguments::None, true,
     "the user restores the window"},
    {ScriptStep::Kind::Maximize, "maximize", StepArguments::None, true,
     "the user maximises the window"},
    {ScriptStep::Kind::Capture, "capture", StepArguments::Path, false,
     "write the client area as a PNG file"},
    {ScriptStep::Kind::Fingerprint, "fingerprint", StepArguments::Path, false,
     "add a line to the file: the client area's size and a hash of the pixels a capture writes"},
    {ScriptStep::Kind::Frame, "frame", StepArguments::Path, false,
     "add the client area's pixels, as runs of one colour, to a frames file for a judge step of "
     "another run"},
    {ScriptStep::Kind::Judge, "judge", StepArguments::Paths, false,
     "judge the client area against the next frame of the frames file FRAMES under the "
     "checker's drawing tolerance, adding a line to the file LINES"},
    {ScriptStep::Kind::Trace, "trace", StepArguments::Path, false,
     "from here on, write the trace to the file"},
    {ScriptStep::Kind::Close, "close", StepArguments::None, false, "the user closes the window"},
    {ScriptStep::Kind::Pause, "pause", StepArguments::None, false,
     "the user pauses the program's clock: no timer fires until resume, or a ticks step"},
    {ScriptStep::Kind::Resume, "resume", StepArguments::None, false,
     "the user lets the program's clock run again"},
    {ScriptStep::Kind::Speed, "speed", StepArguments::Speed, false,
     "the program's clock runs N times as fast, from 1/8 to 8"},
    {ScriptStep::Kind::Zoom, "zoom", StepArguments::Zoom, false,
     "a window shows each pixel as an N x N block; headless, nothing changes"},
};

constexpr const StepType& stepType(ScriptStep::Kind kind) {
    return kStepTypes[static_cast<std::size_t>(kind)];
}

// Every step's name, in the table's order, separated by ", ".
std::string knownSteps();

// The step as a user writes it: its name and its arguments.
std::string writtenStep(const ScriptStep& step);

// False, with `error` saying which step is wrong and why.
bool parseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error);

}  // namespace platform
