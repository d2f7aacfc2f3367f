// What the window system reports, turned into what the window sees: the
// same messages and invalidations a user's action gives on the platform.
//
//   close request   WM_SYSCOMMAND with SC_CLOSE, on to DefWindowProcA
//   resize          WM_SIZE, and the whole client area invalid and erased
//   expose          the whole client area invalid and erased
//   minimise        WM_SIZE with SIZE_MINIMIZED and a 0 x 0 client area;
//                   nothing is painted until the window is restored
//   restore         WM_SIZE back to the restored size, all invalid
//   maximise        WM_SIZE with SIZE_MAXIMIZED, all invalid
//   input           posted to the window
//   clock keys      the layer's own: the program's clock (user_clock.h)
#include "core/error_line.h"
#include "user32/desktop.h"

namespace platform {
namespace {

void sendSize(Window& window, WPARAM kind) {
    sendMessage(window, WM_SIZE, kind, MAKELPARAM(window.client.width, window.client.height));
}

void resizeTo(Window& window, ClientSize client, WindowState state, WPARAM kind) {
    const bool changed = !(client == window.client) || state != window.state;
    window.state = state;
    if (state == WindowState::Normal) window.restoredClient = client;
    if (!changed) return;
    setClientSize(window, client);
    // Without CS_HREDRAW and CS_VREDRAW only the uncovered strips would need
    // painting; the layer repaints the whole client area either way.
    invalidateWholeClient(window, true);
    sendSize(window, kind);
}

}  // namespace

void handleBackendEvent(const BackendEvent& event) {
    using Kind = BackendEvent::Kind;
    if (event.kind == Kind::DisplayLost) {
        exitWithError(ExitCode::DisplayLost, "lost the display: " + event.text);
    }
    Window* window = mainWindow();
    if (!window) return;
    switch (event.kind) {
        case Kind::CloseRequest:
            sendMessage(*window, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Kind::Resized:
            if (window->state == WindowState::Minimized) break;
            resizeTo(*window, event.size, window->state,
                     window->state == WindowState::Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
            break;
        case Kind::Exposed:
            ++desktop().exposures;
            if (window->visible) invalidateWholeClient(*window, true);
            break;
        case Kind::Minimized:
            if (window->state == WindowState::Minimized) break;
            window->state = WindowState::Minimized;
            setClientSize(*window, {0, 0});
            sendSize(*window, SIZE_MINIMIZED);
            break;
        case Kind::Restored:
            window->visible = true;
            resizeTo(*window, event.size, WindowState::Normal, SIZE_RESTORED);
            break;
        case Kind::Maximized:
            window->visible = true;
            resizeTo(*window, event.size, WindowState::Maximized, SIZE_MAXIMIZED);
            break;
        case Kind::Input:
            postMessage(window->handle, event.message, event.wParam, event.lParam);
            break;
        case Kind::Clock:
            switch (event.clock) {
                using Key = BackendEvent::ClockKey;
                case Key::PauseOrResume:
                    actOnClock(ClockAction::TogglePause);
                    break;
                case Key::Step:
                    actOnClock(ClockAction::Step);
                    break;
                case Key::Faster:
                    actOnClock(ClockAction::Faster);
                    break;
                case Key::Slower:
                    actOnClock(ClockAction::Slower);
                    break;
                case Key::NormalSpeed:
                    actOnClock(ClockAction::NormalSpeed);
                    break;
            }
            break;
        case Kind::DisplayLost:
            break;
    }
}

}  // namespace platform
