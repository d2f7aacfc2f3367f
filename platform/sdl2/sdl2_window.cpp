// Creating the window and passing requests about it on to SDL.
#include "sdl2/sdl2_window.h"

#include <SDL.h>

#include <algorithm>

#include "sdl2/x11/x11_mapping.h"
#include "sdl2/x11/x11_window_state.h"

namespace platform::sdl2 {

std::unique_ptr<NativeWindow> NativeWindow::create(const std::string& title, ClientSize client,
                                                   int zoom, std::string& error) {
    // A window system has no empty windows; a 0 x 0 client area still gets
    // a one-pixel one, while the layer keeps its own size.
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         std::max(client.width, 1) * zoom, std::max(client.height, 1) * zoom,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<NativeWindow>(new NativeWindow(window, zoom));
}

void NativeWindow::setWindowSize(ClientSize client) {
    SDL_SetWindowSize(handle(), std::max(client.width, 1) * zoom_,
                      std::max(client.height, 1) * zoom_);
}

void NativeWindow::setZoom(int zoom) {
    if (zoom == zoom_) return;
    const ClientSize client = clientSize();
    zoom_ = zoom;
    setWindowSize(client);
}

void NativeWindow::Destroy::operator()(SDL_Window* window) const {
    SDL_DestroyWindow(window);
}

NativeWindow::~NativeWindow() = default;

void NativeWindow::abandon() {
    // Deliberately leaked: the process is about to end.
    static_cast<void>(window_.release());
}

std::uint32_t NativeWindow::id() const {
    return SDL_GetWindowID(handle());
}

void NativeWindow::show(WindowState state, ClientSize client) {
    const Uint32 flags = SDL_GetWindowFlags(handle());
    switch (state) {
        case WindowState::Hidden:
            SDL_HideWindow(handle());
            break;
        case WindowState::Normal:
            x11LeaveFullScreen(handle());
            if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(handle());
            // A hidden window takes the size the layer kept for it; a shown
            // one keeps the size its user gave it.
            if (!(flags & SDL_WINDOW_SHOWN) && client.width > 0 && client.height > 0 &&
                !(clientSize() == client))
                setWindowSize(client);
            if (!(flags & SDL_WINDOW_SHOWN)) x11MapWithoutWaitingForEver(handle());
            SDL_ShowWindow(handle());
            break;
        case WindowState::Minimized:
            // Window managers iconify only windows they manage, that is
            // mapped ones.
            if (!(flags & SDL_WINDOW_SHOWN)) x11MapWithoutWaitingForEver(handle());
            SDL_ShowWindow(handle());
            SDL_MinimizeWindow(handle());
            break;
        case WindowState::Maximized:
            // Asked for before mapping, the window manager maps it maximised
            // straight away instead of showing it normal first.
            SDL_MaximizeWindow(handle());
            if (!(flags & SDL_WINDOW_SHOWN)) x11MapWithoutWaitingForEver(handle());
            SDL_ShowWindow(handle());
            break;
    }
}

void NativeWindow::resize(ClientSize client) {
    setWindowSize(client);
}

void NativeWindow::minimize() {
    SDL_MinimizeWindow(handle());
}
void NativeWindow::maximize() {
    SDL_MaximizeWindow(handle());
}
void NativeWindow::restore() {
    x11LeaveFullScreen(handle());
    SDL_RestoreWindow(handle());
}

ClientSize NativeWindow::clientSize() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(handle(), &width, &height);
    return clientOf(width, height);
}

WindowState NativeWindow::state() const {
    const Uint32 flags = SDL_GetWindowFlags(handle());
    // An iconified window is unmapped too, so minimised comes before hidden.
    if (flags & SDL_WINDOW_MINIMIZED) return WindowState::Minimized;
    if (!(flags & SDL_WINDOW_SHOWN)) return WindowState::Hidden;
    if (flags & SDL_WINDOW_MAXIMIZED) return WindowState::Maximized;
    // Maximised as SDL does not see it (x11_window_state.h).
    if (x11ShowsMaximized(handle())) return WindowState::Maximized;
    return WindowState::Normal;
}

}  // namespace platform::sdl2
