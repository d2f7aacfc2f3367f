// Windows: creation with the platform's creation messages, showing in the
// four states, destruction, the caption, and the calls into window
// procedures.

#include <algorithm>
#include <cstring>

#include "core/failures.h"
#include "core/handles.h"
#include "core/text.h"
#include "core/trace.h"
#include "gdi32/device_context.h"
#include "user32/application_icon.h"
#include "user32/desktop.h"
#include "user32/user_clock.h"

namespace platform {

// Tears down in a fixed order: both messages go out while the handle, device context and
// framebuffer still work, and only then are these released. The Window object itself stays in the
// desktop's list, so a caller further up the stack, such as CreateWindowExA, can still read
// `alive` through its reference.
void destroyWindow(Window& window) {
    // A DestroyWindow from inside WM_DESTROY or WM_NCDESTROY does nothing.
    if (!window.alive || window.destroying || window.handle == nullptr) return;
    window.destroying = true;
    HWND handle = window.handle;
    window.visible = false;
    sendMessage(window, WM_DESTROY, 0, 0);
    auto& timers = desktop().timers;
    // Swept after WM_DESTROY, so that a timer the procedure sets while handling that message goes
    // too.
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& t) { return t.window == handle; }),
                 timers.end());
    sendMessage(window, WM_NCDESTROY, 0, 0);
    window.alive = false;
    // The context was created over the framebuffer, so it goes first. The backend window goes
    // last, because the framebuffer may be using pixels in the backend's memory.
    gdi::destroyDeviceContext(window.dc);
    window.dc = nullptr;
    window.framebuffer.resize(0, 0);
    if (window.ownsBackendWindow) desktop().backend->destroyWindow();
}

}  // namespace platform

using namespace platform;

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
    trace::Call call("CreateWindowExA");
    call.hex(dwExStyle).text(lpClassName).text(lpWindowName).hex(dwStyle).integer(X).integer(Y);
    call.integer(nWidth).integer(nHeight).handle(hWndParent).handle(hMenu).handle(hInstance);
    call.handle(lpParam);
    if (failing(Operation::CreateWindowExA) || !lpClassName) return call.result(HWND{});

    Desktop& state = desktop();
    const WindowClass* found = findClass(lpClassName);
    if (!found) return call.result(HWND{});

    auto window = std::make_unique<Window>();
    // Numbered from the list's size: the first window gets 1. Neither destroyWindow nor a refused
    // creation shortens the list, so their numbers are not handed out again here.
    window->handle =
        makeHandle<HWND>(HandleKind::Window, static_cast<std::uint32_t>(state.windows.size() + 1));
    // What is needed of the class is copied before any message is sent: a procedure that registers
    // another class can make the class list reallocate, which would leave `found` dangling.
    window->className = found->name;
    window->classStyle = found->style;
    window->procedure = found->procedure;
    window->background = found->background;
    const HICON classIcon = found->icon;
    window->caption = lpWindowName ? lpWindowName : "";
    window->style = dwStyle;
    // A default width makes the system pick the height as well, whatever
    // nHeight says (programs often pass 0 there).
    const bool defaultSize = nWidth == CW_USEDEFAULT;
    // A default width with height 0 gives 800 x 600 outside; width 300 with a default height gives
    // 300 x 600. The frame is then taken off, and a window smaller than its frame gets a client
    // side of 0, not a negative one.
    const int outerWidth = defaultSize ? 800 : nWidth;
    const int outerHeight = defaultSize || nHeight == CW_USEDEFAULT ? 600 : nHeight;
    ClientSize client{std::max(0, outerWidth - 2 * kFrameSide),
                      std::max(0, outerHeight - kFrameTop - kFrameBottom)};
    // Asked before the new window joins the list, so that it cannot count itself.
    const bool first = mainWindow() == nullptr;
    if (first && state.firstClient) client = *state.firstClient;
    window->restoredClient = client;
    setClientSize(*window, client);
    window->dc = gdi::createDeviceContext(window->framebuffer);
    invalidateWholeClient(*window, true);
    state.windows.push_back(std::move(window));
    // Refers to the Window, not to its slot in the list, so it stays valid when a procedure
    // creates more windows and the list grows.
    Window& created = *state.windows.back();

    // Only a window created while there is no main window asks for a backend window; the others
    // live in their framebuffers alone, which is why later backend calls test `ownsBackendWindow`.
    if (first) {
        created.ownsBackendWindow =
            state.backend->createWindow(utf8FromCp1250(created.caption), client);
        // Where the backend shows pixels from memory of its own, the
        // framebuffer moves into it before anything is drawn.
        if (created.ownsBackendWindow)
            if (PixelSource source = state.backend->pixelSource())
                created.framebuffer.usePixelsFrom(std::move(source));
        // The class's icon is the window's, where the window system shows one.
        if (created.ownsBackendWindow && isApplicationIcon(classIcon))
            state.backend->setIcon(applicationIconImages());
    }

    MINMAXINFO limits{};
    limits.ptMaxSize = {kMaximizedClient.width, kMaximizedClient.height + kFrameTop};
    limits.ptMaxTrackSize = {16384, 16384};
    // A procedure may destroy its window from inside any of the creation
    // messages; it then gets no more of them, and creation fails.
    sendMessage(created, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    if (!created.alive) return call.result(HWND{});
    // Filled by position: the structure has height before width and y before x, the reverse of
    // this function's parameters.
    CREATESTRUCTA create{lpParam,
                         hInstance,
                         hMenu,
                         hWndParent,
                         nHeight,
                         nWidth,
                         Y,
                         X,
                         static_cast<LONG>(dwStyle),
                         lpWindowName,
                         lpClassName,
                         dwExStyle};
    const LRESULT accepted =
        sendMessage(created, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create));
    // Tested before `accepted`: a window destroyed by its procedure has already released its
    // context and backend window, and the refusal below would release them again.
    if (!created.alive) return call.result(HWND{});
    // A refused window was never created, so it gets WM_NCDESTROY without WM_DESTROY;
    // destroyWindow would send both.
    if (!accepted) {
        sendMessage(created, WM_NCDESTROY, 0, 0);
        created.alive = false;
        created.handle = nullptr;
        gdi::destroyDeviceContext(created.dc);
        if (created.ownsBackendWindow) state.backend->destroyWindow();
        return call.result(HWND{});
    }
    RECT bounds{0, 0, client.width, client.height};
    sendMessage(created, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&bounds));
    if (!created.alive) return call.result(HWND{});
    // From WM_CREATE on, failure takes the full destruction. If the procedure destroyed the window
    // and also returned -1, destroyWindow finds it dead and does nothing.
    if (sendMessage(created, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        destroyWindow(created);
        return call.result(HWND{});
    }
    if (!created.alive) return call.result(HWND{});
    HWND handle = created.handle;
    // The procedure therefore sees WM_SHOWWINDOW and WM_SIZE before the caller has the handle.
    if (dwStyle & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    // Destroyed while being shown, it is as gone as one destroyed earlier.
    if (!created.alive) return call.result(HWND{});
    return call.result(handle);
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    trace::Call call("DestroyWindow");
    call.handle(hWnd);
    Window* window = findWindow(hWnd);
    if (failing(Operation::DestroyWindow) || !window) return call.result(FALSE);
    // TRUE is returned even when this does nothing because destruction is already under way.
    destroyWindow(*window);
    return call.result(TRUE);
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    trace::Call call("ShowWindow");
    call.handle(hWnd).integer(nCmdShow);
    Window* window = findWindow(hWnd);
    if (!window) return call.result(FALSE);
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    Backend& backend = *desktop().backend;

    WindowState target;
    switch (nCmdShow) {
        case SW_HIDE:
            target = WindowState::Hidden;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            target = WindowState::Minimized;
            break;
        case SW_SHOWMAXIMIZED:
            target = WindowState::Maximized;
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            target = WindowState::Normal;
            break;
        default:  // SW_SHOW and the like keep a shown window's state
            target = window->visible ? window->state : WindowState::Normal;
            break;
    }

    if (target == WindowState::Hidden) {
        if (window->visible) {
            sendMessage(*window, WM_SHOWWINDOW, FALSE, 0);
            // A procedure may destroy its window on any of these messages;
            // a destroyed window is sent nothing more, and its backend
            // window is gone.
            if (!window->alive) return call.result(wasVisible);
            window->visible = false;
            if (window->ownsBackendWindow && !runningAhead())
                backend.setState(WindowState::Hidden, window->client);
        }
        return call.result(wasVisible);
    }

    if (!window->visible) {
        sendMessage(*window, WM_SHOWWINDOW, TRUE, 0);
        if (!window->alive) return call.result(wasVisible);
        window->visible = true;
    }
    const bool changed = target != window->state || !window->shownOnce;
    window->state = target;
    if (changed) {
        WPARAM kind = SIZE_RESTORED;
        if (target == WindowState::Minimized) {
            setClientSize(*window, {0, 0});
            kind = SIZE_MINIMIZED;
        } else if (target == WindowState::Maximized) {
            setClientSize(*window, kMaximizedClient);
            kind = SIZE_MAXIMIZED;
        } else {
            setClientSize(*window, window->restoredClient);
        }
        if (target != WindowState::Minimized) invalidateWholeClient(*window, true);
        window->shownOnce = true;
        sendMessage(*window, WM_SIZE, kind,
                    MAKELPARAM(window->client.width, window->client.height));
        if (!window->alive) return call.result(wasVisible);
    }
    // Running ahead, the window system sees the window once the tick is
    // reached (run_ahead.h).
    if (window->ownsBackendWindow && !runningAhead()) backend.setState(target, window->client);
    return call.result(wasVisible);
}

// The caption goes to the window procedure as WM_SETTEXT, which
// DefWindowProcA stores and hands to the backend's window.
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    trace::Call call("SetWindowTextA");
    call.handle(hWnd).text(lpString);
    Window* window = findWindow(hWnd);
    if (failing(Operation::SetWindowTextA) || !window) return call.result(FALSE);
    const LRESULT set = sendMessage(*window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString));
    return call.result(set ? TRUE : FALSE);
}
