// SDL's events as the layer's BackendEvents.
//
// Window events become a close request, Resized, Exposed and the state
// changes, and only when they tell the layer something it does not know:
// the translator keeps what the layer believes (its state and client size,
// from setState and from the events already handed over) and compares each
// report of the window system with it. SDL reports one change in several
// ways, in an order that depends on the window manager (a hidden window
// may be reported minimised, a map as restored); comparing against the
// window's current flags makes all of them one event or none. While the
// program keeps the window hidden no state change is reported. The layer's
// own keys (sdl2_layer_keys.h) become Clock events or zoom steps for the
// backend, and never reach the program; other keyboard and mouse events go
// through sdl2_input.h. SDL_QUIT becomes DisplayLost:
// with the hints of sdl2_video.cpp SDL sends it only when the display
// connection is gone (a Wayland compositor that ends; the X11 case is
// x11_connection.h's). Other events (focus, pointer crossing, text input)
// are dropped.
#pragma once

#include <SDL.h>

#include <deque>

#include "backend/backend.h"
#include "sdl2/sdl2_input.h"
#include "sdl2/sdl2_layer_keys.h"

namespace platform::sdl2 {

class NativeWindow;

class EventTranslator {
  public:
    explicit EventTranslator(ClientSize client) : client_(client) {}

    // Adds what `event` means for the layer to `out`, if anything.
    void translate(const SDL_Event& event, const NativeWindow* window,
                   std::deque<BackendEvent>& out);

    // The layer applied a state itself (ShowWindow).
    void layerApplied(WindowState state, ClientSize client);
    // Reports the window's state now if the layer believes another one;
    // for a user's request that the window system has nothing to do for.
    void catchUp(const NativeWindow& window, std::deque<BackendEvent>& out);
    // Reports the window minimised, for a window system that carries out
    // the request without ever confirming it. Later reports are compared
    // with that state as with any other.
    void minimizedUnconfirmed(std::deque<BackendEvent>& out);

    ClientSize layerClient() const { return client_; }
    // The window's zoom changed: its client area is reported if that is
    // not what the layer has (a maximised window keeps its size and so
    // holds another client area, with no report from SDL).
    void zoomed(const NativeWindow& window, std::deque<BackendEvent>& out);
    // The zoom steps the user asked for since the last call (Ctrl with +
    // or -), for the backend to carry out.
    int takeZoomSteps() {
        const int steps = zoomSteps_;
        zoomSteps_ = 0;
        return steps;
    }
    WindowState layerState() const { return state_; }
    // A client area with an empty side: the window keeps one pixel there,
    // and the size asked for is the layer's at once.
    void emptyClientUnconfirmed(ClientSize client, std::deque<BackendEvent>& out);

  private:
    void windowEvent(const SDL_WindowEvent& event, const NativeWindow& window,
                     std::deque<BackendEvent>& out);
    void sizeChanged(ClientSize size, std::deque<BackendEvent>& out);

    WindowState state_ = WindowState::Hidden;
    ClientSize client_;
    MouseInput mouse_;
    int zoomSteps_ = 0;
};

}  // namespace platform::sdl2
