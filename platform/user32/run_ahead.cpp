/*
 * Leaves the run-ahead state, then walks the live windows to hand over what was held back.
 */
#include "user32/run_ahead.h"

#include "user32/desktop.h"
#include "user32/frame_output.h"
#include "user32/user_clock.h"

namespace platform {

void finishRunAhead() {
    // Comes first, since runningAhead() stays true until this resets aheadTo.
    arrivedAhead();
    Desktop& state = desktop();
    for (const auto& window : state.windows) {
        if (!window->alive) continue;
        if (window->ownsBackendWindow && window->visible)
            state.backend->setState(window->state, window->client);
        if (window->visible) sendWholeFrameOut(*window);
    }
}

}  // namespace platform
