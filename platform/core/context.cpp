#include "core/context.h"

namespace platform {

void reset() {
    Context& state = context();
    // The backend goes before the windows it shows, and the trace is
    // flushed before anything else is dropped.
    state.trace.close();
    state.desktop.backend.reset();
    state = Context{};
}

}  // namespace platform
