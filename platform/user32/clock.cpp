// Sleep and GetTickCount, on the backend's clock: the real one in a window,
// the virtual one in a headless scripted run, where Sleep moves the clock
// on at once. Whatever the window system reports meanwhile is taken in,
// as while waiting for a message, so that a program that loops on
// PeekMessageA and Sleep runs as one that waits in GetMessageA.
#include "core/trace.h"
#include "user32/desktop.h"

using namespace platform;

void WINAPI Sleep(DWORD dwMilliseconds) {
    trace::Call call("Sleep");
    call.integer(dwMilliseconds);
    Backend& backend = *desktop().backend;
    const std::int64_t until = backend.now() + dwMilliseconds;
    BackendEvent event;
    while (backend.now() < until && backend.waitEvent(until, event)) handleBackendEvent(event);
}

DWORD WINAPI GetTickCount(void) {
    trace::Call call("GetTickCount");
    return call.result(static_cast<DWORD>(desktop().backend->now()));
}
