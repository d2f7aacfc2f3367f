// Turning SDL events into the layer's, against what the layer believes.
#include "sdl2/sdl2_events.h"

#include <algorithm>

#include "sdl2/sdl2_window.h"

namespace platform::sdl2 {
namespace {

BackendEvent eventOf(BackendEvent::Kind kind, ClientSize size = {}) {
    BackendEvent event;
    event.kind = kind;
    event.size = size;
    return event;
}

}  // namespace

void EventTranslator::translate(const SDL_Event& event, const NativeWindow* window,
                                std::deque<BackendEvent>& out) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (window && event.window.windowID == window->id())
                windowEvent(event.window, *window, out);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (const auto layer = layerKey(event.key)) {
                if (layer->clock) out.push_back(*layer->clock);
                zoomSteps_ += layer->zoomBy;
                return;
            }
            if (auto message = keyMessage(event.key)) out.push_back(*message);
            return;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL: {
            SDL_Point origin{0, 0};
            if (window) SDL_GetWindowPosition(window->handle(), &origin.x, &origin.y);
            // A zoomed window's pixels are the program's blocks, from where
            // the picture starts: the pointer is where it is over them.
            SDL_Event scaled = event;
            if (const int zoom = window ? window->zoom() : 1; zoom > 1) {
                const ScreenPoint picture = window->pictureOrigin();
                if (event.type == SDL_MOUSEMOTION) {
                    scaled.motion.x = (event.motion.x - picture.x) / zoom;
                    scaled.motion.y = (event.motion.y - picture.y) / zoom;
                } else if (event.type != SDL_MOUSEWHEEL) {
                    scaled.button.x = (event.button.x - picture.x) / zoom;
                    scaled.button.y = (event.button.y - picture.y) / zoom;
                }
            }
            if (auto message =
                    mouse_.translate(scaled, static_cast<std::uint16_t>(SDL_GetModState()), origin))
                out.push_back(*message);
            return;
        }
        case SDL_QUIT: {
            BackendEvent lost = eventOf(BackendEvent::Kind::DisplayLost);
            lost.text = "the window system ended the connection";
            out.push_back(std::move(lost));
            return;
        }
        default:
            return;
    }
}

void EventTranslator::windowEvent(const SDL_WindowEvent& event, const NativeWindow& window,
                                  std::deque<BackendEvent>& out) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.push_back(eventOf(BackendEvent::Kind::CloseRequest));
            return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A size that comes with a change of state (maximised from
            // outside) goes with the state's news, not before it as a
            // restored window's.
            catchUp(window, out);
            sizeChanged(window.clientOf(event.data1, event.data2), out);
            return;
        case SDL_WINDOWEVENT_EXPOSED:
            if (state_ != WindowState::Hidden && state_ != WindowState::Minimized)
                out.push_back(eventOf(BackendEvent::Kind::Exposed, client_));
            return;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            catchUp(window, out);
            return;
        default:
            return;
    }
}

void EventTranslator::sizeChanged(ClientSize size, std::deque<BackendEvent>& out) {
    // A minimised window has no client area to resize; the size it has when
    // restored goes with the restore.
    if (state_ == WindowState::Minimized || size == client_) return;
    // The one pixel a window keeps for a side the layer has empty.
    if (client_.width == 0 || client_.height == 0) {
        const ClientSize kept{std::max(client_.width, 1), std::max(client_.height, 1)};
        if (size == kept) return;
    }
    client_ = size;
    out.push_back(eventOf(BackendEvent::Kind::Resized, size));
}

void EventTranslator::catchUp(const NativeWindow& window, std::deque<BackendEvent>& out) {
    if (state_ == WindowState::Hidden) return;
    const WindowState seen = window.state();
    // A shown window reported as unmapped is on its way to being minimised
    // or is being hidden by the program; neither is news for the layer yet.
    if (seen == state_ || seen == WindowState::Hidden) return;
    state_ = seen;
    switch (seen) {
        case WindowState::Minimized:
            out.push_back(eventOf(BackendEvent::Kind::Minimized));
            return;
        case WindowState::Maximized:
            client_ = window.clientSize();
            out.push_back(eventOf(BackendEvent::Kind::Maximized, client_));
            return;
        case WindowState::Normal:
            client_ = window.clientSize();
            out.push_back(eventOf(BackendEvent::Kind::Restored, client_));
            return;
        case WindowState::Hidden:
            return;
    }
}

void EventTranslator::zoomed(const NativeWindow& window, std::deque<BackendEvent>& out) {
    sizeChanged(window.clientSize(), out);
}

void EventTranslator::minimizedUnconfirmed(std::deque<BackendEvent>& out) {
    if (state_ == WindowState::Hidden || state_ == WindowState::Minimized) return;
    state_ = WindowState::Minimized;
    out.push_back(eventOf(BackendEvent::Kind::Minimized));
}

void EventTranslator::emptyClientUnconfirmed(ClientSize client, std::deque<BackendEvent>& out) {
    if (state_ == WindowState::Minimized || client == client_) return;
    client_ = client;
    out.push_back(eventOf(BackendEvent::Kind::Resized, client));
}

void EventTranslator::layerApplied(WindowState state, ClientSize client) {
    state_ = state;
    if (state != WindowState::Minimized) client_ = client;
}

}  // namespace platform::sdl2
