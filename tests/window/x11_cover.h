// Another client's window laid over part of the screen and taken away, as
// a window the user drags across the program's would: made override-
// redirect, so that no window manager places, frames or refuses it, and
// filled with one colour. Xlib stays out of the tests themselves (its
// macros clash with GoogleTest's).
#pragma once

#include <cstdint>
#include <string>

struct _XDisplay;

namespace window_test {

class CoveringWindow {
  public:
    // Shown at once over (x, y, width, height) of `display`'s screen;
    // shown() says whether it could be.
    CoveringWindow(const std::string& display, int x, int y, int width, int height,
                   std::uint32_t colour);
    // Taken away, uncovering what was under it.
    ~CoveringWindow();
    CoveringWindow(const CoveringWindow&) = delete;
    CoveringWindow& operator=(const CoveringWindow&) = delete;

    bool shown() const { return window_ != 0; }

  private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
};

}  // namespace window_test
