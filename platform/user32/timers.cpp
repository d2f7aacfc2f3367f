// Window timers. Each elapses every `interval` milliseconds on the
// timers' clock (10 ms at least; user_clock.h: the backend's clock unless
// the user paused it or changed its speed) until it is killed; setting a timer that
// exists again restarts it with the new interval.
#include <algorithm>

#include "core/failures.h"
#include "core/trace.h"
#include "user32/desktop.h"

using namespace platform;

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    trace::Call call("SetTimer");
    call.handle(hWnd).integer(static_cast<std::int64_t>(nIDEvent)).integer(uElapse);
    call.raw(lpTimerFunc ? "&TIMERPROC" : "NULL");
    if (failing(Operation::SetTimer) || (hWnd && !findWindow(hWnd)))
        return call.result(UINT_PTR{0});
    Desktop& state = desktop();
    // A timer without a window gets an identifier of its own choosing.
    UINT_PTR id = nIDEvent;
    if (!hWnd) {
        id = 1;
        while (std::any_of(state.timers.begin(), state.timers.end(),
                           [&](const Timer& t) { return !t.window && t.id == id; }))
            ++id;
    }
    const std::int64_t interval = std::max<UINT>(uElapse, 10);
    Timer timer{hWnd, id, interval, timerClockNow() + interval, lpTimerFunc};
    auto existing = std::find_if(state.timers.begin(), state.timers.end(),
                                 [&](const Timer& t) { return t.window == hWnd && t.id == id; });
    if (existing != state.timers.end())
        *existing = timer;
    else
        state.timers.push_back(timer);
    return call.result(hWnd ? UINT_PTR{1} : id);
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    trace::Call call("KillTimer");
    call.handle(hWnd).integer(static_cast<std::int64_t>(uIDEvent));
    if (failing(Operation::KillTimer)) return call.result(FALSE);
    auto& timers = desktop().timers;
    auto found = std::find_if(timers.begin(), timers.end(),
                              [&](const Timer& t) { return t.window == hWnd && t.id == uIDEvent; });
    if (found == timers.end()) return call.result(FALSE);
    timers.erase(found);
    // Nothing is left pending: a WM_TIMER already posted for it goes too.
    auto& posted = desktop().posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [&](const MSG& m) {
                                    return m.message == WM_TIMER && m.hwnd == hWnd &&
                                           m.wParam == uIDEvent;
                                }),
                 posted.end());
    return call.result(TRUE);
}
