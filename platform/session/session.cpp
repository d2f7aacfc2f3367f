/*
 * Runs the script as a state machine driven by the message queue: start() installs pace(), and
 * each call moves the session on as far as it can go and tells the queue what it may do next.
 * advance() starts a step with begin() and, if it is not finished at once, asks done() on this and
 * later calls. Nothing reports back to the session; done() compares the desktop and the main
 * window with what begin() asked for or noted. Position, targets and deadline live in the one
 * shared SessionState. The backend has to be in place before the first scripted call to pace().
 */
#include "session/session.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "backend/user_actions.h"
#include "capture/png_file.h"
#include "core/error_line.h"
#include "core/trace.h"
#include "session/progress.h"
#include "session/session_state.h"
#include "user32/desktop.h"
#include "user32/frame_output.h"
#include "user32/user_clock.h"

namespace platform::session {
namespace {

using Kind = ScriptStep::Kind;

// A reference to the one shared state, so start() can replace all of it by assignment.
SessionState& current() {
    return sessionState();
}

// Never returns, and callers count on that: capturedPixels() uses the window right after the check
// that calls this.
[[noreturn]] void fail(const std::string& message) {
    exitWithError(ExitCode::Failed, "PLATFORM_SCRIPT: " + message);
}

// Goes through the system command that a window's close button sends, so the program can react as
// it would to a user, or even keep the window.
void closeAsUser(Window& window) {
    sendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// What a capture writes, and a fingerprint hashes: the client area as it
// is now, with every line drawn so far.
raster::Canvas capturedPixels(Window* window, const ScriptStep& step) {
    if (!window || window->client.width == 0 || window->client.height == 0)
        fail(writtenStep(step) + ": the window has no client area to capture");
    return window->framebuffer.canvas();
}

// Starts a step; true when it is done at once.
bool begin(const ScriptStep& step) {
    // Null once the program has destroyed its window, which can happen in mid-script. The cases
    // that need a window then do nothing, and done() ends the step.
    Window* window = mainWindow();
    UserActions& user = desktop().backend->userActions();
    switch (step.kind) {
        case Kind::Ticks:
            // The target is a total, fixed when the step starts: with 120 timer messages handled,
            // "ticks 5" waits for 125. "ticks 0" is already there and waits only for a pending
            // paint.
            current().ticksUntil = desktop().timerMessages + static_cast<std::uint64_t>(step.count);
            return false;
        case Kind::Resize:
            if (window) user.resize({step.width, step.height});
            return false;
        case Kind::Expose:
            // Noted before expose() is called, because a backend may answer before that call
            // returns; noted afterwards, the new exposure would be part of the count and done()
            // would not see it.
            current().exposuresBefore = desktop().exposures;
            if (window) user.expose();
            return false;
        case Kind::Minimize:
            if (window) user.changeState(WindowState::Minimized);
            return false;
        case Kind::Restore:
            if (window) user.changeState(WindowState::Normal);
            return false;
        case Kind::Maximize:
            if (window) user.changeState(WindowState::Maximized);
            return false;
        case Kind::Capture: {
            std::string error;
            if (!writePng(step.path, capturedPixels(window, step), error))
                fail("capture: " + error);
            return true;
        }
        case Kind::Fingerprint: {
            std::string error;
            if (!frameOutputs().fingerprints.add(step.path, capturedPixels(window, step), error))
                fail("fingerprint: " + error);
            return true;
        }
        case Kind::Trace: {
            std::string error;
            if (!trace::openFile(step.path, error, "PLATFORM_SCRIPT: trace"))
                fail("trace: " + error);
            return true;
        }
        case Kind::Close:
            // Done as soon as the close is sent, whether or not the window went away.
            if (window) closeAsUser(*window);
            return true;
        case Kind::Pause:
            actOnClock(ClockAction::Pause);
            return true;
        case Kind::Resume:
            actOnClock(ClockAction::Resume);
            return true;
        case Kind::Speed:
            // The count is a power of two here, so "speed 1/4" passes -2.
            setClockSpeed(static_cast<int>(step.count));
            return true;
        case Kind::Zoom:
            user.zoom(static_cast<int>(step.count));
            return true;
    }
    return true;
}

bool done(const ScriptStep& step) {
    const Window* window = mainWindow();
    // Without a window nothing asked for can still happen, so the step counts as done and the
    // script moves on.
    if (!window) return true;
    const bool painted = !paintPending(*window);
    switch (step.kind) {
        case Kind::Ticks:
            return desktop().timerMessages >= current().ticksUntil && painted;
        case Kind::Resize:
            // Compares with the size the window has now, so a resize to the present size is done
            // as soon as no paint is pending. A window system that settles on another size never
            // meets this, and the step ends by deadline or by idling.
            return window->client == ClientSize{step.width, step.height} && painted;
        case Kind::Expose:
            return desktop().exposures != current().exposuresBefore && painted;
        case Kind::Minimize:
            // No paint is waited for, unlike in the other two state changes, so one still pending
            // does not hold up the script.
            return window->state == WindowState::Minimized;
        case Kind::Restore:
            return window->state == WindowState::Normal && painted;
        case Kind::Maximize:
            return window->state == WindowState::Maximized && painted;
        // begin() finishes these itself, so advance() does not come here for them.
        case Kind::Capture:
        case Kind::Fingerprint:
        case Kind::Trace:
        case Kind::Close:
        case Kind::Pause:
        case Kind::Resume:
        case Kind::Speed:
        case Kind::Zoom:
            return true;
    }
    return true;
}

// Runs the steps that can run now, one after another.
void advance() {
    SessionState& session = current();
    // The user acts only once the program has a window and is waiting for
    // messages.
    if (!mainWindow() && session.next == 0) return;
    // Steps that finish at once all run in one call: for "pause; speed 2; ticks 3" the first two
    // are over before the third makes the loop return.
    for (;;) {
        if (session.inStep) {
            // `next` was moved on when the step began, so the running step is the one before it;
            // `inStep` guarantees there is one.
            if (!done(session.steps[session.next - 1])) return;
            session.inStep = false;
            session.deadline = INT64_MAX;
        }
        if (session.next == session.steps.size()) {
            if (!session.closedAtEnd) {
                // Set before the close is sent, since the program may look for messages while
                // handling it and so get back here; the window must not be closed twice.
                session.closedAtEnd = true;
                endProgress();
                if (Window* window = mainWindow()) closeAsUser(*window);
            }
            return;
        }
        const ScriptStep& step = session.steps[session.next++];
        session.inStep = !begin(step);
        // A window system that answers later gets a while to answer; one
        // that has answered already (patience 0) is given up on as soon as
        // nothing more is queued.
        const std::int64_t patience = desktop().backend->userActions().patience();
        // With a patience of 5000 and the clock at 12000 the step has until 17000. Ticks steps get
        // no deadline, as they may rightly take any length of time.
        if (session.inStep && stepType(step.kind).waitsOnWindowSystem && patience > 0)
            session.deadline = desktop().backend->now() + patience;
    }
}

// Nothing is left to hand out or wait for.
void giveUpWaiting() {
    // Called before advance(), so that the step ended here makes way for the next one within the
    // same call to pace().
    SessionState& session = current();
    if (session.inStep) {
        // Ticks asked for with no timer running, or a window change that the
        // window system did not make: nothing more will come of waiting.
        session.inStep = false;
        // Cleared with the step, or pace() would fail the session over a step already given up.
        session.deadline = INT64_MAX;
    } else if (session.closedAtEnd && !mainWindow()) {
        // The script is over, the window is gone and nothing is queued, so the program would wait
        // in its message loop for good.
        exitWithError(ExitCode::DidNotEnd,
                      "PLATFORM_SCRIPT: the window is closed but the program did not end");
    }
}

}  // namespace

void start(std::vector<ScriptStep> steps) {
    // Wipes all that an earlier session left, the progress line's state included. startProgress()
    // must therefore come after this, and after the steps are stored, from which it takes its
    // totals.
    current() = SessionState{};
    current().scripted = true;
    current().steps = std::move(steps);
    desktop().pace = pace;
    desktop().scripted = true;
    startProgress();
}

namespace {

// Only keeps the progress line going; the default Pace puts no limits on the queue.
Pace freePace(bool) {
    showProgress();
    return {};
}

}  // namespace

void startFreeRun() {
    current() = SessionState{};
    startProgress();
    // startProgress() has just settled this flag. Without a terminal there is no line to show, so
    // no hook is installed.
    if (!sessionState().progress.terminal) return;
    reportError(
        "no display, so running headless until interrupted (Ctrl-C); "
        "PLATFORM_SCRIPT=\"ticks N\" ends the run after N ticks");
    desktop().pace = freePace;
}

Pace pace(bool idle) {
    SessionState& session = current();
    if (!session.scripted) return {};
    // The steps start at PLATFORM_START's tick; until then timers run.
    if (runningAhead()) {
        showProgress();
        return {};
    }
    if (idle) giveUpWaiting();
    advance();
    showProgress();
    // Looked at after advance(), which clears the deadline of a finished step, so an answer that
    // came late but has arrived is accepted. A deadline is set only while a step runs, which makes
    // `next - 1` a valid index.
    if (session.deadline != INT64_MAX && desktop().backend->now() >= session.deadline)
        fail(writtenStep(session.steps[session.next - 1]) +
             ": the window system did not carry it out within " +
             std::to_string(desktop().backend->userActions().patience() / 1000) + " s");
    Pace result;
    // Timers stop as soon as the count is reached, even while the last paint is still due: with a
    // target of 125 they may fire at 124 but not at 125.
    result.timers = session.inStep && session.steps[session.next - 1].kind == Kind::Ticks &&
                    desktop().timerMessages < session.ticksUntil;
    // INT64_MAX means that the wait has no limit.
    result.waitLimit = session.deadline;
    // These are the two cases giveUpWaiting() acts on: a step that may never finish, and a program
    // that goes on after its window has closed.
    result.askWhenIdle = session.inStep || (session.closedAtEnd && !mainWindow());
    return result;
}

}  // namespace platform::session
