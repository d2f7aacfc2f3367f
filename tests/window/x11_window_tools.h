// What the presenter test does to an SDL window behind SDL's back, with
// Xlib kept out of the test itself (its macros clash with GoogleTest's).
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace window_test {

// Fills `window` with one colour through a connection of its own to
// `display`, as another client's drawing or a lost backing store would
// leave it; false when it cannot.
bool fillWindowBehindSdl(SDL_Window* window, const std::string& display, std::uint32_t colour);

// Waits until the X server has carried out what SDL asked of it, so that
// the events it answers with are there to be read.
void waitForXServer(SDL_Window* window);

}  // namespace window_test
