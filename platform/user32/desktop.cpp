// user32's shared core: the desktop, finding windows and classes, calling their
// procedures, posting messages, and the client area and update region
// that every other user32 file reads and changes.
#include "user32/desktop.h"

#include <strings.h>

#include <algorithm>

#include "core/handles.h"
#include "core/trace.h"

namespace platform {

Window* findWindow(HWND handle) {
    if (handleKind(handle) != HandleKind::Window) return nullptr;
    const std::uint32_t index = handleIndex(handle);
    auto& windows = desktop().windows;
    // Handle indices count from one: index 1 is windows[0], and 0 names no window. Both bounds
    // must be checked before the subtraction below is used as a subscript.
    if (index == 0 || index > windows.size()) return nullptr;
    Window* window = windows[index - 1].get();
    return window->alive ? window : nullptr;
}

Window* mainWindow() {
    for (auto& window : desktop().windows)
        if (window->alive) return window.get();
    return nullptr;
}

WindowClass* findClass(LPCSTR name) {
    if (!name) return nullptr;
    for (WindowClass& c : desktop().classes) {
        // An atom is a number in the pointer's place, so it is compared as a number; strcasecmp
        // would read it as an address.
        const bool named = isAtom(name) ? reinterpret_cast<std::uintptr_t>(name) == c.atom
                                        : strcasecmp(c.name.c_str(), name) == 0;
        if (named) return &c;
    }
    return nullptr;
}

const char* recordOfLParam(UINT message) {
    switch (message) {
        case WM_GETMINMAXINFO:
            return "&MINMAXINFO";
        case WM_NCCREATE:
        case WM_CREATE:
            return "&CREATESTRUCT";
        case WM_NCCALCSIZE:
            return "&RECT";
        case WM_SETTEXT:
            return "&TEXT";
        default:
            return nullptr;
    }
}

LRESULT sendMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    trace::windowProcedureCalled(window.handle, message, wParam, lParam, recordOfLParam(message));
    // Calls can nest here: DefWindowProcA answers SC_CLOSE by sending WM_CLOSE from inside the
    // procedure, so the two trace calls bracket each level.
    const LRESULT result = window.procedure(window.handle, message, wParam, lParam);
    trace::windowProcedureReturned(result);
    return result;
}

void setClientSize(Window& window, ClientSize client) {
    if (!(client == window.client)) {
        const bool emptied = client.width == 0 || client.height == 0;
        // The copy has to come before the resize below. Going from 640 x 480 to 0 x 0 after a
        // present keeps 307200 pixels; with no frame presented at the old size, whatever was held
        // before stays.
        if (emptied && window.framePresented) {
            const raster::Canvas shown = window.framebuffer.canvas();
            window.heldSize = window.client;
            window.heldPixels.assign(
                shown.pixels, shown.pixels + static_cast<std::size_t>(shown.width) * shown.height);
        } else if (!emptied) {
            window.heldPixels = {};
            window.heldSize = {};
        }
        window.framePresented = false;
    }
    window.client = client;
    window.framebuffer.resize(client.width, client.height);
    // The update region lies within the client area, whatever it shrank to.
    RECT& rect = window.update.rect;
    // Right and bottom go first, because left and top are clamped against them. With a client
    // width of 50, a span of 100 to 500 becomes 50 to 50, empty but never inverted; the invalid
    // flag is untouched, so a pending paint remains.
    rect.right = std::clamp<LONG>(rect.right, 0, client.width);
    rect.bottom = std::clamp<LONG>(rect.bottom, 0, client.height);
    rect.left = std::clamp<LONG>(rect.left, 0, rect.right);
    rect.top = std::clamp<LONG>(rect.top, 0, rect.bottom);
}

void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Desktop& state = desktop();
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // Cut to 32 bits like GetTickCount, so it wraps after about 49.7 days.
    msg.time = static_cast<DWORD>(state.backend->now());
    state.posted.push_back(msg);
}

void invalidateWholeClient(Window& window, bool erase) {
    window.update.invalid = true;
    // An erase once asked for survives later calls that pass false.
    window.update.erase = window.update.erase || erase;
    window.update.rect = RECT{0, 0, window.client.width, window.client.height};
}

// A hidden or minimised window keeps its invalid flag, so its paint waits until it is shown again.
bool paintPending(const Window& window) {
    return window.alive && window.visible && window.state != WindowState::Minimized &&
           window.update.invalid;
}

}  // namespace platform
