// Starting SDL's video subsystem on a display that really shows windows.
//
// Without a display SDL quietly falls back to drivers that show nothing
// (offscreen, dummy), so the driver is forced instead of left to SDL:
// Wayland when WAYLAND_DISPLAY is set, X11 when DISPLAY is, in that order.
// A session counts as open only when SDL reports that very driver in use.
// A Wayland compositor is looked at first (wayland_probe.h), and one that
// SDL cannot use is passed over with its reason. Opening also sets the
// hints the backend depends on, among them how the window surface is shown
// on the chosen driver. It does not choose
// among several screens, and it leaves audio, joysticks and the rest of SDL
// alone.
#pragma once

#include <memory>
#include <string>

namespace platform::sdl2 {

// The display drivers a session can open.
enum class Driver { X11, Wayland };

class VideoSession {
  public:
    // Null, with `error` one line saying why (for instance "no display
    // reachable (DISPLAY is not set)"), when no display can be opened.
    static std::unique_ptr<VideoSession> open(std::string& error);

    ~VideoSession();
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;

    Driver driver() const { return driver_; }

    // Skips SDL's shutdown at destruction. Once the display connection is
    // broken, shutting down would only send requests into it.
    void abandon() { abandoned_ = true; }

  private:
    explicit VideoSession(Driver driver) : driver_(driver) {}

    Driver driver_;
    bool abandoned_ = false;
};

}  // namespace platform::sdl2
