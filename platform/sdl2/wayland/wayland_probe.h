// A look at a Wayland compositor before SDL is let near it.
//
// SDL 2.26 takes for granted that the compositor offers an input seat, and
// dies of a null pointer inside its video initialisation when it does not
// (weston's headless backend, say); a compositor that accepts the
// connection but never answers keeps it waiting for ever. So the layer
// connects first on its own, asks for the compositor's globals and waits a
// bounded time for the answer. Only a compositor that answers and offers
// what SDL and the window need (a compositor, shared memory, the desktop
// shell and a seat) is handed to SDL. What the compositor does later (a
// seat withdrawn while the program runs) is beyond the probe.
#pragma once

#include <string>

namespace platform::sdl2 {

struct CompositorFitness {
    bool reachable = false;  // a connection could be made at all
    // Empty when the compositor is fit for a window; otherwise why not, as
    // a phrase ("the compositor offers no input seat").
    std::string unfit;
};

// Looks at the compositor that WAYLAND_DISPLAY names.
CompositorFitness probeWaylandCompositor();

}  // namespace platform::sdl2
