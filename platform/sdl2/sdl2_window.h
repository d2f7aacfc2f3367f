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
//
// Every size it asks for is kept within the screen's work area, frame and
// all (sdl2_placement.h): a client area that would not fit gets the
// largest that does, and the window system's report of the size it took
// tells the layer. Shown the first time, the window is centred in the work
// area; one that grows is moved as little as keeps it there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/backend.h"
#include "sdl2/sdl2_placement.h"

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
    // area a normal window should have. Gives the client area the layer
    // is to have for it: what fits of `client`, for a window shown normal
    // the first time.
    ClientSize show(WindowState state, ClientSize client);
    void resize(ClientSize client);
    void minimize();
    void maximize();
    void restore();

    ClientSize clientSize() const;
    int zoom() const { return zoom_; }
    // Shows the client area at another zoom. A normal window is resized
    // around it (to what fits) and keeps its centre where it can; a
    // maximised one keeps its size, and the client area becomes what that
    // holds at the new zoom.
    void setZoom(int zoom);
    // On the window system's report of a normal window's new size: a
    // window whose zoom changed while it was maximised has been given back
    // the size the window manager kept, in the old zoom's pixels, and takes
    // the client area that held at that zoom, at the new one (what fits of
    // it, in the middle of the work area).
    void restoredAfterZoom();
    // On the window system's report of a move or a size: a window that
    // restoredAfterZoom placed is moved back into the work area if the
    // window manager has since put it partly outside.
    void checkWithin();
    // A size the window system reports, in the window's pixels, as the
    // client area's.
    ClientSize clientOf(int width, int height) const { return {width / zoom_, height / zoom_}; }
    // The client area a normal window takes when `client` is asked for,
    // at the window's zoom or another.
    ClientSize fitted(ClientSize client) const { return fitted(client, zoom_); }
    ClientSize fitted(ClientSize client, int zoom) const;
    // The work area of the window's screen, and the window's frame (as the
    // window manager tells it, or assumed).
    Bounds bounds() const;
    // Where the picture starts in the window, in the window's pixels: a
    // zoomed window whose size is no multiple of the zoom has the pixels
    // left over on both sides.
    ScreenPoint pictureOrigin() const;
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
    // Asks for the window's size around what fits of `client`.
    void setWindowSize(ClientSize client);
    // Asks for the window, frame and all, centred on `centre` or as near
    // as lies within the work area.
    void placeAround(ScreenPoint centre);
    // Resizes a normal window around what fits of `client` and keeps its
    // centre where it can.
    void resizeAroundCentre(ClientSize client);
    // The centre of the window's frame on the screen, where it is known.
    std::optional<ScreenPoint> frameCentre() const;
    // Places a window about to be mapped the first time in the middle of
    // the work area, and after the mapping makes sure it went there.
    void placeFirst();
    void checkFirstPlace();

    std::unique_ptr<SDL_Window, Destroy> window_;
    int zoom_ = 1;
    // Where the client area was asked to go before the window's first
    // mapping; once it is mapped, unset.
    std::optional<ScreenPoint> firstPlace_;
    bool placed_ = false;
    // The zoom a maximised window had before its zoom changed, and its
    // size then.
    struct Maximized {
        int zoom = 1;
        int width = 0;
        int height = 0;
    };
    std::optional<Maximized> maximizedAt_;
    int checksLeft_ = 0;
    // The window's frame once the window manager has told it.
    mutable std::optional<FrameExtents> frame_;
    mutable bool frameAsked_ = false;
};

}  // namespace platform::sdl2
