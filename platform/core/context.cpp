#include "core/context.h"

#include "core/trace.h"

namespace platform {

Context theContext;

void reset() {
    Context& state = context();
    // The trace is written out before anything else is dropped, and the
    // backend goes before the windows it shows.
    trace::close();
    state.desktop.backend.reset();
    std::destroy_at(&state);
    std::construct_at(&state);
}

}  // namespace platform
