// The one desktop window a backend shows, owned for its whole life.
//
// It is created hidden, resizable, at the size of the client area it is
// given and wherever the window manager puts it; its title is UTF-8. It
// carries out what the program or the user asks of it (show in a state,
// resize, minimise ...) as requests to the window manager; what actually
// happened comes back as SDL events, which sdl2_events.h turns into the
// layer's. It draws nothing itself (see sdl2_presenter.h).
//
// Zoomed, each pixel of the client area is shown as a `zoom` x `zoom`
// block: the window is that many times the client area each way, and every
// size this class takes or gives is the client area's, in the program's
// pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backend/backend.h"

struct SDL_Window;

namespace platform::sdl2 {

class NativeWindow {
  public:
    // Null, with `error` set, when SDL cannot create it.
    static std::unique_ptr<NativeWindow> create(const std::string& title, ClientSize client,
                                                int zoom, std::string& error);

    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    SDL_Window* handle() const { return window_.get(); }
    std::uint32_t id() const;

    // Shows the window in `state` (or hides it); `client` is the client
    // area a normal window should have.
    void show(WindowState state, ClientSize client);
    void resize(ClientSize client);
    void minimize();
    void maximize();
    void restore();

    ClientSize clientSize() const;
    int zoom() const { return zoom_; }
    // Shows the same client area at another zoom: the window is resized.
    void setZoom(int zoom);
    // A size the window system reports, in the window's pixels, as the
    // client area's.
    ClientSize clientOf(int width, int height) const { return {width / zoom_, height / zoom_}; }
    // The state as the window system last reported it.
    WindowState state() const;

    // Leaves the window to the process's end: after the display is gone,
    // destroying it would only send requests into a dead connection.
    void abandon();

  private:
    struct Destroy {
        void operator()(SDL_Window* window) const;
    };

    NativeWindow(SDL_Window* window, int zoom) : window_(window), zoom_(zoom) {}
    void setWindowSize(ClientSize client);

    std::unique_ptr<SDL_Window, Destroy> window_;
    int zoom_ = 1;
};

}  // namespace platform::sdl2
