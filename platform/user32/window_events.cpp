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
//
// While the user has the program's clock paused the picture holds: an
// expose (which is also what a move that uncovers gives), or a restore or
// maximise from minimised back to the size the window had, shows the last
// frame again (presentAgain) and invalidates nothing, so the program is not
// asked to paint and its picture does not move on; the restore still sends
// WM_SIZE. Any other change of size still invalidates: the program must
// draw at the new size.
#include "core/error_line.h"
#include "user32/desktop.h"
#include "user32/frame_output.h"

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

// The picture can hold: the clock is paused and the backend shows this
// window's framebuffer.
bool holdsPicture(const Window& window) {
    return desktop().clock.paused && window.ownsBackendWindow;
}

// From minimised back to `client` in `state`: with the picture held and the
// size the window was minimised at, the picture it showed then goes back
// without a paint; otherwise as any change of size.
void leaveMinimized(Window& window, ClientSize client, WindowState state, WPARAM kind) {
    if (window.state != WindowState::Minimized || !holdsPicture(window) ||
        window.heldPixels.empty() || !(window.heldSize == client)) {
        resizeTo(window, client, state, kind);
        return;
    }
    const std::vector<raster::Pixel> held = std::move(window.heldPixels);
    window.state = state;
    if (state == WindowState::Normal) window.restoredClient = client;
    setClientSize(window, client);
    window.framebuffer.putPixels(held);
    presentAgain(window);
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
            if (!window->visible) break;
            if (!holdsPicture(*window))
                invalidateWholeClient(*window, true);
            else if (window->framePresented)
                presentAgain(*window);
            // Held, a window that has shown nothing at its size yet is
            // painted as ever; a minimised one waits for its restore.
            else if (window->state != WindowState::Minimized)
                invalidateWholeClient(*window, true);
            break;
        case Kind::Minimized:
            if (window->state == WindowState::Minimized) break;
            window->state = WindowState::Minimized;
            setClientSize(*window, {0, 0});
            sendSize(*window, SIZE_MINIMIZED);
            break;
        case Kind::Restored:
            window->visible = true;
            leaveMinimized(*window, event.size, WindowState::Normal, SIZE_RESTORED);
            break;
        case Kind::Maximized:
            window->visible = true;
            leaveMinimized(*window, event.size, WindowState::Maximized, SIZE_MAXIMIZED);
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
