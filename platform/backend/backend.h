// The seam between the layer and a window system.
//
// user32 and gdi32 keep every window's state and draw into their own
// framebuffer; a backend only shows that framebuffer somewhere, reports what
// the user did as events, and keeps the clock. Three backends sit behind
// this seam as peers: headless (headless/), a desktop window (sdl2/) and the
// browser page (web/). Nothing of a window system's own types crosses it.
//
// A backend shows one top-level window at a time; the layer's later windows
// share it. Its interface is the clock and the events, the window and its
// output; what a scripted user does through it is a separate interface
// (user_actions.h, beside this file) that each backend also implements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/pixel_memory.h"
#include "raster/canvas.h"

namespace platform {

class UserActions;

struct ClientSize {
    int width = 0;
    int height = 0;
    bool operator==(const ClientSize&) const = default;
};

enum class WindowState { Hidden, Normal, Minimized, Maximized };

// What happened to the window, as the window system reports it. Input comes
// already translated into the platform's message and parameters.
struct BackendEvent {
    enum class Kind {
        CloseRequest,  // the user asked to close the window
        Resized,       // the client area is now `size`
        Exposed,       // the whole client area was uncovered
        Minimized,
        Restored,     // back to normal; `size` is the client area
        Maximized,    // `size` is the client area
        Input,        // `message`, `wParam`, `lParam` go to the window
        DisplayLost,  // the window system went away; `text` says how
        Clock,        // the user's key for the program's clock: `clock`
    };
    Kind kind = Kind::Exposed;
    ClientSize size;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::string text;
    enum class ClockKey { PauseOrResume, Step, Faster, Slower, NormalSpeed };
    ClockKey clock = ClockKey::PauseOrResume;
};

// One size of a window's icon: `size` x `size` pixels, 0xAARRGGBB with
// straight (not premultiplied) alpha, rows top to bottom.
struct IconImage {
    int size = 0;
    std::vector<std::uint32_t> pixels;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Milliseconds on the backend's clock, which timers run on.
    virtual std::int64_t now() = 0;
    // Hands out the next event, waiting for one until `deadline` (on the
    // backend's clock; INT64_MAX waits without limit). False when the
    // deadline came first.
    virtual bool waitEvent(std::int64_t deadline, BackendEvent& event) = 0;
    // True when an event is waiting; never blocks and never moves the clock.
    virtual bool pollEvent(BackendEvent& event) = 0;
    // The program spent `milliseconds` of its own time without waiting (a
    // poll that found nothing): a virtual clock moves on by that much; a
    // real one has moved by itself.
    virtual void passTime(std::int64_t milliseconds) { static_cast<void>(milliseconds); }

    // The window: created hidden with its title (UTF-8) and client size.
    virtual bool createWindow(const std::string& title, ClientSize client) = 0;
    virtual void destroyWindow() = 0;
    // The program changed the window's caption (UTF-8).
    virtual void setTitle(const std::string& title) { static_cast<void>(title); }
    // The program changed the window's state (ShowWindow); the layer has
    // already applied it and needs no event back.
    virtual void setState(WindowState state, ClientSize client) = 0;
    // Shows the client area's pixels. `changed` is the part of `frame`
    // whose pixels may differ from the frame presented before it (all of it
    // when the layer cannot say); a backend that knows it shows that
    // earlier frame still may put only this part.
    virtual void present(raster::Canvas frame, raster::Canvas changed) = 0;
    // Memory for the pixels of the window's framebuffer that this backend
    // can show without copying them, once the window exists; empty (the
    // heap) where it cannot.
    virtual PixelSource pixelSource() { return {}; }
    // The window's icon, in several sizes for the window system to choose
    // from; one without icons ignores it.
    virtual void setIcon(const std::vector<IconImage>& sizes) { static_cast<void>(sizes); }

    // A modal message box; caption and text are UTF-8.
    virtual void messageBox(const std::string& caption, const std::string& text,
                            std::uint32_t type) = 0;

    // The program's clock moved: `tick` timer messages handled so far, and
    // whether the user has the clock paused. A page keeps both in its
    // address; a backend with no use for them ignores them.
    virtual void clockChanged(std::uint64_t tick, bool paused) {
        static_cast<void>(tick);
        static_cast<void>(paused);
    }

    // How a scripted user acts on this backend's window.
    virtual UserActions& userActions() = 0;
};

// The size the layer gives a maximised window's client area when the window
// system does not say: the 1920 x 1080 screen less the caption.
constexpr ClientSize kMaximizedClient{1920, 1049};

}  // namespace platform
