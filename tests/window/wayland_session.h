// A Wayland compositor of the test's own: weston, either nested in an Xvfb
// it starts too (weston's X11 backend, which gives it a seat from the X
// server's pointer and keyboard and shows its output in one X window at the
// top-left corner of the screen) or on its headless backend, which has no
// seat at all.
//
// Each compositor gets a private XDG_RUNTIME_DIR (removed afterwards), so
// tests never meet each other's sockets, and a configuration of its own: a plain background, no
// panel, no animations, no screen blanking, so that a screenshot shows only
// the clients' pixels on one colour. Its log includes the protocol every
// client speaks. Nested, the X pointer is kept outside the output, so that
// weston draws its own pointer in the output's corner and nowhere else.
// Everything is killed when the object goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "x_session.h"

namespace window_test {

bool westonInstalled();

class Weston {
  public:
    enum class Backend { NestedInX, Headless };
    Weston(Backend backend, const std::filesystem::path& dir);
    ~Weston();

    // False when weston (or its X server) did not start.
    bool started() const { return started_; }
    // The X server weston shows its output on; null for the headless one.
    const XServer* xserver() const { return xserver_.get(); }
    // What a client's environment needs: WAYLAND_DISPLAY, XDG_RUNTIME_DIR.
    std::vector<std::string> clientEnvironment() const;
    const std::filesystem::path& runtimeDir() const { return runtimeDir_; }
    // The X window that shows weston's output (decimal id).
    const std::string& outputWindow() const { return outputWindow_; }
    std::string log() const;
    // Puts weston's pointer at (x, y) of its output, through the X pointer.
    // False when the X tool failed.
    bool movePointer(int x, int y);

    // The desktop's colour, wherever no client draws.
    static constexpr std::uint32_t kBackground = 0x204060;
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

  private:
    std::filesystem::path runtimeDir_;
    std::filesystem::path logPath_;
    std::unique_ptr<XServer> xserver_;
    std::unique_ptr<Child> weston_;
    std::string outputWindow_;
    bool started_ = false;
    bool pointerInside_ = false;
};

}  // namespace window_test
