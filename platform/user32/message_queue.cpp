// The thread's message queue.
//
// GetMessageA hands out, in this order: posted messages (first in, first
// out), the quit message, a WM_PAINT for a window whose update region is
// not empty, and a WM_TIMER for a timer that has elapsed. Paints and timers
// are states, not queued items: many invalidations give one paint, and a
// timer that elapsed several times while the thread was busy gives one
// WM_TIMER. When there is nothing to hand out it waits on the backend for
// an event or the next timer expiry, and in a scripted session as the
// session's hook (Desktop::pace) allows: no timers between its steps, and
// no longer than the window system was given to carry out the current
// step.
//
// PeekMessageA hands out what GetMessageA would, without waiting. One that
// finds nothing counts as a millisecond of the program's time
// (kIdlePoll): on a virtual clock, where only waiting moved time on, a
// loop that polls and reads GetTickCount then sees time pass as it polls,
// the same for every run, and its timers come due.
//
// A window filter hands out only that window's messages (and the quit
// message); (HWND)-1 only messages posted to no window. Message-range
// filters are accepted and ignored.
#include <algorithm>
#include <climits>

#include "core/failures.h"
#include "core/trace.h"
#include "user32/desktop.h"
#include "user32/run_ahead.h"
#include "user32/user_clock.h"

namespace platform {

namespace {

constexpr std::int64_t kIdlePoll = 1;

// Which windows' messages a GetMessageA call takes.
struct WindowFilter {
    HWND window = nullptr;

    bool threadOnly() const { return window == reinterpret_cast<HWND>(-1); }
    bool matches(HWND target) const {
        if (!window) return true;
        return threadOnly() ? target == nullptr : target == window;
    }
};

Window* windowToPaint(WindowFilter filter) {
    for (auto& window : desktop().windows)
        if (paintPending(*window) && filter.matches(window->handle)) return window.get();
    return nullptr;
}

Timer* elapsedTimer(std::int64_t now, WindowFilter filter) {
    for (Timer& timer : desktop().timers)
        if (timer.due <= now && filter.matches(timer.window)) return &timer;
    return nullptr;
}

std::int64_t nextTimerDue() {
    std::int64_t due = INT64_MAX;
    for (const Timer& timer : desktop().timers) due = std::min(due, timer.due);
    return due;
}

void fill(MSG& msg, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    msg = MSG{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(desktop().backend->now());
}

void pumpBackendEvents() {
    BackendEvent event;
    while (desktop().backend->pollEvent(event)) handleBackendEvent(event);
}

void trackKeys(const MSG& msg) {
    bool* keys = desktop().keyDown;
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) keys[msg.wParam & 0xFF] = true;
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) keys[msg.wParam & 0xFF] = false;
}

// A timer message for the filter when one is due on the timers' clock,
// taken (or with `remove` false, only looked at). A paused clock lets a
// timer through only when the user steps it, or a scripted ticks step asks
// for one: the earliest due goes.
//
// Running ahead to PLATFORM_START's tick, every timer goes through as soon
// as it is the earliest due, whatever the session or the user's clock say.
bool dueTimer(MSG& msg, WindowFilter filter, const Pace& pace, bool remove) {
    Desktop& state = desktop();
    const bool ahead = runningAhead();
    const bool stepping =
        ahead || (state.clock.paused && (state.clock.stepAllowed || state.scripted));
    const std::int64_t now = stepping ? nextTimerDue() : timerClockNow();
    if (!ahead && (!pace.timers || (state.clock.paused && !stepping))) return false;
    Timer* timer = elapsedTimer(now, filter);
    if (!timer) return false;
    fill(msg, timer->window, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->procedure));
    if (!remove) return true;
    if (ahead)
        ranAheadTo(timer->due);
    else if (stepping)
        steppedTo(timer->due);
    // Expiries missed while the thread was busy merge into this one.
    timer->due += timer->interval;
    if (timer->due <= now) timer->due = now + timer->interval;
    ++state.timerMessages;
    clockMoved();
    return true;
}

// The run ahead to PLATFORM_START's tick ends once the tick's timer
// message and its paint have been handled, or no timer is left to get
// there; before the session's hook is asked how to go on, since from here
// its steps run. On the way the window system gets its turns
// (UserClock::aheadTurnAt).
void runAheadOrEnd() {
    Desktop& state = desktop();
    if (!runningAhead()) return;
    if (state.timers.empty() ||
        (state.timerMessages >= *state.clock.aheadTo && !windowToPaint(WindowFilter{}))) {
        finishRunAhead();
        return;
    }
    Backend& backend = *state.backend;
    const std::int64_t now = backend.now();
    if (now < state.clock.aheadTurnAt) return;
    state.clock.aheadTurnAt = now + kAheadTurn;
    BackendEvent event;
    if (backend.waitEvent(now + 1, event)) handleBackendEvent(event);
}

// The next message, or false for the quit message.
bool nextMessage(MSG& msg, WindowFilter filter) {
    Desktop& state = desktop();
    bool idle = false;
    for (;;) {
        pumpBackendEvents();
        runAheadOrEnd();
        const Pace pace = state.pace ? state.pace(idle) : Pace{};
        // A step may act on the window at once (headless queues the
        // resulting events straight away): take those in too.
        pumpBackendEvents();
        const auto posted = std::find_if(state.posted.begin(), state.posted.end(),
                                         [&](const MSG& m) { return filter.matches(m.hwnd); });
        if (posted != state.posted.end()) {
            msg = *posted;
            state.posted.erase(posted);
            trackKeys(msg);
            // A WM_QUIT that was posted like any message still ends the loop.
            return msg.message != WM_QUIT;
        }
        if (state.quitPosted) {
            state.quitPosted = false;
            fill(msg, nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0);
            return false;
        }
        if (Window* window = windowToPaint(filter)) {
            fill(msg, window->handle, WM_PAINT, 0, 0);
            return true;
        }
        if (dueTimer(msg, filter, pace, true)) return true;
        const std::int64_t deadline =
            std::min(pace.timers ? backendTimeAt(nextTimerDue()) : INT64_MAX, pace.waitLimit);
        idle = deadline == INT64_MAX && pace.askWhenIdle;
        if (idle) continue;
        // Whoever reads the trace on a terminal or a pipe sees everything
        // up to the wait.
        trace::traceState().flushThrough();
        BackendEvent event;
        if (state.backend->waitEvent(deadline, event)) handleBackendEvent(event);
    }
}

// PeekMessageA's look: what GetMessageA would hand out now, without
// waiting for it; with `remove` false the message stays where it was.
bool peekMessage(MSG& msg, WindowFilter filter, bool remove) {
    Desktop& state = desktop();
    pumpBackendEvents();
    runAheadOrEnd();
    Pace pace = state.pace ? state.pace(false) : Pace{};
    pumpBackendEvents();
    const auto posted = std::find_if(state.posted.begin(), state.posted.end(),
                                     [&](const MSG& m) { return filter.matches(m.hwnd); });
    if (posted != state.posted.end()) {
        msg = *posted;
        if (remove) {
            state.posted.erase(posted);
            trackKeys(msg);
        }
        return true;
    }
    if (state.quitPosted) {
        if (remove) state.quitPosted = false;
        fill(msg, nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0);
        return true;
    }
    if (Window* window = windowToPaint(filter)) {
        fill(msg, window->handle, WM_PAINT, 0, 0);
        return true;
    }
    // Timers as GetMessageA hands them out: on the timers' clock, which the
    // user may pause or speed up, not the backend's.
    if (dueTimer(msg, filter, pace, remove)) return true;
    // Nothing now and nothing to wait for: a scripted session may go on.
    const std::int64_t deadline =
        std::min(pace.timers ? backendTimeAt(nextTimerDue()) : INT64_MAX, pace.waitLimit);
    if (deadline == INT64_MAX && pace.askWhenIdle && state.pace) state.pace(true);
    state.backend->passTime(kIdlePoll);
    return false;
}

}  // namespace

}  // namespace platform

using namespace platform;

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    trace::Call call("GetMessageA");
    call.raw(lpMsg ? "&MSG" : "NULL").handle(hWnd).integer(wMsgFilterMin).integer(wMsgFilterMax);
    const WindowFilter filter{hWnd};
    if (!lpMsg || (hWnd && !filter.threadOnly() && !findWindow(hWnd))) return call.result(-1);
    return call.result(nextMessage(*lpMsg, filter) ? TRUE : FALSE);
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    trace::Call call("TranslateMessage");
    call.raw(lpMsg ? "&MSG" : "NULL");
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN))
        return call.result(FALSE);
    // Characters for the keys whose character does not depend on a keyboard
    // layout: letters, digits, space and the control keys that have one.
    const WPARAM key = lpMsg->wParam;
    const bool shift = desktop().keyDown[VK_SHIFT];
    WPARAM character = 0;
    if (key >= 'A' && key <= 'Z')
        character = shift ? key : key - 'A' + 'a';
    else if ((key >= '0' && key <= '9') || key == VK_SPACE || key == VK_RETURN ||
             key == VK_ESCAPE || key == VK_BACK || key == VK_TAB)
        character = key;
    if (!character) return call.result(FALSE);
    postMessage(lpMsg->hwnd, lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, character,
                lpMsg->lParam);
    return call.result(TRUE);
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    trace::Call call("DispatchMessageA");
    call.raw(lpMsg ? "&MSG" : "NULL");
    if (!lpMsg) return call.result(0);
    // A timer's procedure is called only when it is that of a live timer of
    // this window and identifier: a long parameter that a program posted is
    // never taken for code.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        const auto& timers = desktop().timers;
        const auto timer = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) {
            return t.window == lpMsg->hwnd && t.id == lpMsg->wParam &&
                   reinterpret_cast<LPARAM>(t.procedure) == lpMsg->lParam;
        });
        if (timer != timers.end()) {
            timer->procedure(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
            return call.result(0);
        }
    }
    Window* window = findWindow(lpMsg->hwnd);
    if (!window) return call.result(0);
    return call.result(sendMessage(*window, lpMsg->message, lpMsg->wParam, lpMsg->lParam));
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    trace::Call call("PostMessageA");
    call.handle(hWnd).integer(Msg).hex(wParam).hex(static_cast<std::uint64_t>(lParam));
    if (failing(Operation::PostMessageA) || (hWnd && !findWindow(hWnd))) return call.result(FALSE);
    postMessage(hWnd, Msg, wParam, lParam);
    return call.result(TRUE);
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    trace::Call call("SendMessageA");
    call.handle(hWnd).integer(Msg).hex(wParam).hex(static_cast<std::uint64_t>(lParam));
    Window* window = findWindow(hWnd);
    if (!window) return call.result(0);
    return call.result(sendMessage(*window, Msg, wParam, lParam));
}

void WINAPI PostQuitMessage(int nExitCode) {
    trace::Call call("PostQuitMessage");
    call.integer(nExitCode);
    desktop().quitPosted = true;
    desktop().quitCode = nExitCode;
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
    trace::Call call("PeekMessageA");
    call.raw(lpMsg ? "&MSG" : "NULL")
        .handle(hWnd)
        .integer(wMsgFilterMin)
        .integer(wMsgFilterMax)
        .hex(wRemoveMsg);
    const WindowFilter filter{hWnd};
    if (failing(Operation::PeekMessageA) || !lpMsg ||
        (hWnd && !filter.threadOnly() && !findWindow(hWnd)))
        return call.result(FALSE);
    return call.result(peekMessage(*lpMsg, filter, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE);
}
