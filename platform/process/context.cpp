#include "process/context.h"

#include <memory>

#include "core/failures.h"
#include "core/trace.h"
#include "core/trace_state.h"
#include "gdi32/gdi_state.h"
#include "session/session_state.h"
#include "user32/desktop.h"
#include "user32/frame_output.h"

namespace platform {

// In the order they are made, so that they go in the reverse order when the
// process ends. The trace comes first, so that it is closed last: windows
// destroyed after it can still write to it. It is a plain set of globals
// rather than function-local statics so that reaching one costs no guard
// on every call; nothing uses the layer before main starts or after it
// returns.
trace::TraceState trace::theTrace;
OperationSet theFailingOperations;
FrameOutputs theFrameOutputs;
gdi::GdiState gdi::theGdi;
session::SessionState session::theSession;
Desktop theDesktop;

namespace {

template <typename T>
void remake(T& state) {
    std::destroy_at(&state);
    std::construct_at(&state);
}

}  // namespace

void reset() {
    // The trace is written out before anything else is dropped, and the
    // backend goes before the windows it shows.
    trace::close();
    theDesktop.backend.reset();
    // Dropped in the order the process would drop them.
    remake(theDesktop);
    remake(session::theSession);
    remake(gdi::theGdi);
    remake(theFrameOutputs);
    remake(theFailingOperations);
    remake(trace::theTrace);
}

}  // namespace platform
