// The state behind user32 (classes, windows, the thread's message queue,
// timers and the backend that shows it all) and user32's shared core (desktop.cpp), which every
// other user32 file uses and which calls none of them.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "core/text.h"
#include "gdi32/framebuffer.h"
#include "user32/user_clock.h"
#include "winapi.h"

namespace platform {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
    ATOM atom = 0;
};

struct UpdateRegion {
    bool invalid = false;
    bool erase = false;
    RECT rect{0, 0, 0, 0};
};

struct Window {
    HWND handle = nullptr;
    std::string className;
    UINT classStyle = 0;
    WNDPROC procedure = nullptr;
    HBRUSH background = nullptr;
    std::string caption;
    DWORD style = 0;
    bool alive = true;
    bool destroying = false;  // between WM_DESTROY and the end of WM_NCDESTROY
    bool visible = false;
    bool shownOnce = false;
    WindowState state = WindowState::Normal;  // meaningful while visible
    ClientSize restoredClient;                // the client area when not minimised or maximised
    ClientSize client;                        // now: 0 x 0 while minimised
    UpdateRegion update;
    Framebuffer framebuffer;
    HDC dc = nullptr;
    bool ownsBackendWindow = false;
    // The backend shows this framebuffer: a frame has gone out since the
    // client area last changed size.
    bool framePresented = false;
    // The picture shown when the client area emptied (the window was
    // minimised), for a return to that size while the user's clock is
    // paused; empty otherwise.
    ClientSize heldSize;
    std::vector<raster::Pixel> heldPixels;
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    std::int64_t interval = 0;
    std::int64_t due = 0;
    TIMERPROC procedure = nullptr;
};

// How the message queue may go on, as a scripted session says each time
// GetMessageA looks for the next message (session/session.h).
struct Pace {
    bool timers = true;  // whether timers may fire
    // Wait for an event no later than this, on the backend's clock.
    std::int64_t waitLimit = INT64_MAX;
    // Ask again, with `idle` true, instead of waiting without limit.
    bool askWhenIdle = false;
};
// `idle` says that the last look found nothing to hand out and nothing to
// wait for.
using PaceHook = Pace (*)(bool idle);

struct Desktop {
    std::unique_ptr<Backend> backend;
    std::vector<WindowClass> classes;
    std::vector<std::unique_ptr<Window>> windows;
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    // The clock the timers run on, under the user's hand.
    UserClock clock;
    bool keyDown[256] = {};
    // What a scripted session counts to know when its step is done.
    unsigned exposures = 0;           // Exposed events handled
    std::uint64_t timerMessages = 0;  // WM_TIMER messages handed out
    // The first window's client area, when the user asked for one
    // (PLATFORM_CLIENT).
    std::optional<ClientSize> firstClient;
    // A scripted session's hook, and whether one runs: then nobody is there
    // to answer a message box on the display.
    PaceHook pace = nullptr;
    bool scripted = false;
    ATOM nextAtom = 0xC000;
};

// Defined with the rest of the layer's state (process/context.cpp).
extern Desktop theDesktop;

inline Desktop& desktop() {
    return theDesktop;
}

// The live window behind a handle, or null.
Window* findWindow(HWND handle);
// The window that a session acts on: the first one still alive.
Window* mainWindow();

// A class name may be a class atom instead (MAKEINTATOM): a number below
// 0x10000 in the pointer's place.
inline bool isAtom(LPCSTR name) {
    return name && isNumberInTextsPlace(name);
}
// The class that `name` names, by its name (compared without regard to
// case) or its atom; null when there is none.
WindowClass* findClass(LPCSTR name);

// Messages whose long parameter points to a record, named in the trace by
// the record ("&CREATESTRUCT") rather than by its address; null for others.
const char* recordOfLParam(UINT message);

// Calls the window procedure, traced, and returns its result.
LRESULT sendMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The client area and the update region.
void invalidateWholeClient(Window& window, bool erase);
bool paintPending(const Window& window);
// A new size for the client area. When it empties, the picture the backend
// was shown is kept (heldPixels); any other size lets it go.
void setClientSize(Window& window, ClientSize client);

// DestroyWindow without its trace line, for the layer's own use
// (windows.cpp).
void destroyWindow(Window& window);

// Applies what the window system reports (window_events.cpp).
void handleBackendEvent(const BackendEvent& event);

// Frame metrics: the outer size includes 8 pixels left, right and bottom
// and a 31-pixel caption on top.
constexpr int kFrameSide = 8;
constexpr int kFrameTop = 31;
constexpr int kFrameBottom = 8;

}  // namespace platform
