// Creating the window and passing requests about it on to SDL.
#include "sdl2/sdl2_window.h"

#include <SDL.h>

#include <algorithm>

#include "sdl2/x11/x11_frame.h"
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

Bounds NativeWindow::bounds() const {
    Bounds bounds;
    SDL_Rect usable{};
    const int display = std::max(SDL_GetWindowDisplayIndex(handle()), 0);
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0)
        bounds.area = {usable.x, usable.y, usable.w, usable.h};
    else
        // A screen SDL cannot tell the size of bounds nothing.
        bounds.area = {0, 0, 1 << 20, 1 << 20};
    if (!frame_) {
        // The frame asked for before the first mapping is the normal one;
        // later, only a normal window's frame is taken for it (a
        // maximised one often has none).
        const std::optional<FrameExtents> told = x11FrameExtents(handle(), !frameAsked_);
        frameAsked_ = true;
        if (told && (!placed_ || state() == WindowState::Normal)) frame_ = told;
    }
    bounds.frame = frame_.value_or(kAssumedFrame);
    return bounds;
}

ClientSize NativeWindow::fitted(ClientSize client, int zoom) const {
    return fittingClient(client, zoom, bounds());
}

ScreenPoint NativeWindow::pictureOrigin() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(handle(), &width, &height);
    return {pictureOffset(width, width / zoom_, zoom_),
            pictureOffset(height, height / zoom_, zoom_)};
}

void NativeWindow::setWindowSize(ClientSize client) {
    const ClientSize fit = fitted(client);
    SDL_SetWindowSize(handle(), std::max(fit.width, 1) * zoom_, std::max(fit.height, 1) * zoom_);
}

std::optional<ScreenPoint> NativeWindow::frameCentre() const {
    const std::optional<ScreenPoint> client = x11ClientPosition(handle());
    if (!client) return std::nullopt;
    const FrameExtents frame = bounds().frame;
    int width = 0, height = 0;
    SDL_GetWindowSize(handle(), &width, &height);
    return ScreenPoint{client->x - frame.left + (width + frame.left + frame.right) / 2,
                       client->y - frame.top + (height + frame.top + frame.bottom) / 2};
}

void NativeWindow::placeAround(ScreenPoint centre) {
    const ScreenPoint at = clientPlace(clientSize(), zoom_, centre, bounds());
    if (!placed_) firstPlace_ = at;
    x11MoveClient(handle(), at);
}

void NativeWindow::placeFirst() {
    if (placed_) return;
    x11UseStaticGravity(handle());
    placeAround(centreOf(bounds().area));
    placed_ = true;
}

void NativeWindow::checkFirstPlace() {
    if (!firstPlace_) return;
    const ScreenPoint wanted = *firstPlace_;
    firstPlace_.reset();
    // A manager that takes the first position for its frame's has the
    // client area a frame's width off; asked again, it takes it as the
    // client area's.
    const std::optional<ScreenPoint> now = x11ClientPosition(handle());
    if (now && (now->x != wanted.x || now->y != wanted.y)) x11MoveClient(handle(), wanted);
}

void NativeWindow::setZoom(int zoom) {
    if (zoom == zoom_) return;
    const WindowState now = state();
    // A maximised window stays as the window manager made it.
    if (now == WindowState::Maximized) {
        if (!maximizedAt_) {
            int width = 0, height = 0;
            SDL_GetWindowSize(handle(), &width, &height);
            maximizedAt_ = Maximized{zoom_, width, height};
        }
        zoom_ = zoom;
        return;
    }
    const ClientSize client = clientSize();
    zoom_ = zoom;
    if (now == WindowState::Normal)
        resizeAroundCentre(client);
    else
        setWindowSize(client);
}

void NativeWindow::resizeAroundCentre(ClientSize client) {
    const std::optional<ScreenPoint> centre = placed_ ? frameCentre() : std::nullopt;
    setWindowSize(client);
    if (centre) placeAround(*centre);
}

void NativeWindow::restoredAfterZoom() {
    if (!maximizedAt_) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(handle(), &width, &height);
    // A report of the maximised size that comes late is not the restore.
    if (width == maximizedAt_->width && height == maximizedAt_->height) return;
    const int before = maximizedAt_->zoom;
    maximizedAt_.reset();
    // Where the window manager has put it meanwhile is news still on its
    // way: the window goes to the middle of the work area, as it opened.
    // The manager may yet move it back to where it was before it was
    // maximised, so the next few reports are checked too.
    setWindowSize({width / before, height / before});
    placeAround(centreOf(bounds().area));
    checksLeft_ = 3;
}

void NativeWindow::checkWithin() {
    if (checksLeft_ == 0 || state() != WindowState::Normal) return;
    --checksLeft_;
    const std::optional<ScreenPoint> at = x11ClientPosition(handle());
    if (!at) return;
    const Bounds room = bounds();
    int width = 0, height = 0;
    SDL_GetWindowSize(handle(), &width, &height);
    if (!liesWithin(*at, width, height, room)) placeAround(centreOf(room.area));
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

ClientSize NativeWindow::show(WindowState state, ClientSize client) {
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
            if (!(flags & SDL_WINDOW_SHOWN) && client.width > 0 && client.height > 0) {
                const ClientSize fit = fitted(client);
                if (!(clientSize() == fit)) setWindowSize(client);
                client = fit;
            }
            if (!(flags & SDL_WINDOW_SHOWN)) {
                placeFirst();
                x11MapWithoutWaitingForEver(handle());
            }
            SDL_ShowWindow(handle());
            checkFirstPlace();
            break;
        case WindowState::Minimized:
            // Window managers iconify only windows they manage, that is
            // mapped ones.
            if (!(flags & SDL_WINDOW_SHOWN)) {
                placeFirst();
                x11MapWithoutWaitingForEver(handle());
            }
            SDL_ShowWindow(handle());
            SDL_MinimizeWindow(handle());
            break;
        case WindowState::Maximized:
            // Asked for before mapping, the window manager maps it maximised
            // straight away instead of showing it normal first.
            if (!(flags & SDL_WINDOW_SHOWN)) placeFirst();
            SDL_MaximizeWindow(handle());
            if (!(flags & SDL_WINDOW_SHOWN)) x11MapWithoutWaitingForEver(handle());
            SDL_ShowWindow(handle());
            break;
    }
    return client;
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
