// The layer's own keys in the desktop window, which the program never sees
// (as it never sees the window manager's): Space pauses and resumes the
// program's clock, the Right arrow steps it by one timer message while
// paused, + and - make it run twice as fast or half as fast, and 0 or =
// bring it back to 1x. Ctrl with + or - changes the window's zoom.
// Their key-up events are the layer's too. With Alt held, or Ctrl for the
// clock's keys, the keys are the program's as usual.
#pragma once

#include <SDL.h>

#include <optional>

#include "backend/backend.h"

namespace platform::sdl2 {

struct LayerKey {
    // A key of the program's clock, for the layer (BackendEvent::Clock);
    // or, when `zoomBy` is not zero, a zoom step for the backend itself.
    std::optional<BackendEvent> clock;
    int zoomBy = 0;
};

// Nothing when the key is the program's; otherwise what it asks for (on
// its release, and on a held Space's repeats, nothing but being swallowed).
std::optional<LayerKey> layerKey(const SDL_KeyboardEvent& key);

}  // namespace platform::sdl2
