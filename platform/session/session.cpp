#include "session/session.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "capture/png_file.h"
#include "core/context.h"
#include "core/process_exit.h"
#include "core/trace.h"
#include "user32/desktop.h"

namespace platform::session {
namespace {

using Kind = ScriptStep::Kind;

SessionState& current() {
    return context().session;
}

[[noreturn]] void fail(const std::string& message) {
    exitWithError(2, "PLATFORM_SCRIPT: " + message);
}

void closeAsUser(Window& window) {
    sendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Starts a step; true when it is done at once.
bool begin(const ScriptStep& step) {
    Window* window = mainWindow();
    Backend& backend = *desktop().backend;
    switch (step.kind) {
        case Kind::Ticks:
            current().ticksLeft = step.count;
            return false;
        case Kind::Resize:
            if (window) backend.userResize({step.width, step.height});
            return false;
        case Kind::Expose:
            current().exposuresBefore = desktop().exposures;
            if (window) backend.userExpose();
            return false;
        case Kind::Minimize:
            if (window) backend.userSetState(WindowState::Minimized);
            return false;
        case Kind::Restore:
            if (window) backend.userSetState(WindowState::Normal);
            return false;
        case Kind::Maximize:
            if (window) backend.userSetState(WindowState::Maximized);
            return false;
        case Kind::Capture: {
            if (!window || window->client.width == 0 || window->client.height == 0)
                fail("capture " + step.path + ": the window has no client area to capture");
            std::string error;
            if (!writePng(step.path, window->framebuffer.canvas(), error))
                fail("capture " + step.path + ": " + error);
            return true;
        }
        case Kind::Trace: {
            std::string error;
            if (!trace::openFile(step.path, error)) fail("trace " + step.path + ": " + error);
            return true;
        }
        case Kind::Close:
            if (window) closeAsUser(*window);
            return true;
    }
    return true;
}

// Steps that ask the window system for something and wait for its answer.
bool waitsOnWindowSystem(const ScriptStep& step) {
    switch (step.kind) {
        case Kind::Resize:
        case Kind::Expose:
        case Kind::Minimize:
        case Kind::Restore:
        case Kind::Maximize:
            return true;
        default:
            return false;
    }
}

std::string describe(const ScriptStep& step) {
    switch (step.kind) {
        case Kind::Resize:
            return "resize " + std::to_string(step.width) + " " + std::to_string(step.height);
        case Kind::Expose:
            return "expose";
        case Kind::Minimize:
            return "minimize";
        case Kind::Restore:
            return "restore";
        case Kind::Maximize:
            return "maximize";
        default:
            return "step";
    }
}

bool done(const ScriptStep& step) {
    const Window* window = mainWindow();
    if (!window) return true;
    const bool painted = !paintPending(*window);
    switch (step.kind) {
        case Kind::Ticks:
            return current().ticksLeft <= 0 && painted;
        case Kind::Resize:
            return window->client == ClientSize{step.width, step.height} && painted;
        case Kind::Expose:
            return desktop().exposures != current().exposuresBefore && painted;
        case Kind::Minimize:
            return window->state == WindowState::Minimized;
        case Kind::Restore:
            return window->state == WindowState::Normal && painted;
        case Kind::Maximize:
            return window->state == WindowState::Maximized && painted;
        default:
            return true;
    }
}

}  // namespace

void start(std::vector<ScriptStep> steps) {
    current() = SessionState{};
    current().scripted = true;
    current().steps = std::move(steps);
}

bool scripted() {
    return current().scripted;
}

void advance() {
    // The user acts only once the program has a window and is waiting for
    // messages; the steps then run one after another.
    if (!mainWindow() && current().next == 0) return;
    for (;;) {
        if (current().inStep) {
            if (!done(current().steps[current().next - 1])) return;
            current().inStep = false;
            current().deadline = INT64_MAX;
        }
        if (current().next == current().steps.size()) {
            if (!current().closedAtEnd) {
                current().closedAtEnd = true;
                if (Window* window = mainWindow()) closeAsUser(*window);
            }
            return;
        }
        const ScriptStep& step = current().steps[current().next++];
        current().inStep = !begin(step);
        // A window system that answers later gets a while to answer; one
        // that has answered already (patience 0) is given up on as soon as
        // nothing more is queued.
        Backend& backend = *desktop().backend;
        if (current().inStep && waitsOnWindowSystem(step) && backend.userActionPatience() > 0)
            current().deadline = backend.now() + backend.userActionPatience();
    }
}

std::int64_t waitLimit(std::int64_t now) {
    if (current().deadline == INT64_MAX || now < current().deadline) return current().deadline;
    const ScriptStep& step = current().steps[current().next - 1];
    fail(describe(step) + ": the window system did not carry it out within " +
         std::to_string(desktop().backend->userActionPatience() / 1000) + " s");
}

bool timersAllowed() {
    return current().inStep && current().steps[current().next - 1].kind == Kind::Ticks &&
           current().ticksLeft > 0;
}

void timerDelivered() {
    --current().ticksLeft;
}

bool giveUpWaiting() {
    if (current().inStep) {
        // Ticks asked for with no timer running, or a window change that the
        // window system did not make: nothing more will come of waiting.
        current().inStep = false;
        current().deadline = INT64_MAX;
        return true;
    }
    if (current().closedAtEnd && !mainWindow()) {
        exitWithError(3, "PLATFORM_SCRIPT: the window is closed but the program did not end");
    }
    return false;
}

}  // namespace platform::session
