// The layer's state, composed: every area keeps its own (the trace and the
// failing operations in core/, gdi32's in gdi32/gdi_state.h, user32's
// desktop and frame outputs, the scripted session), and context.cpp holds
// them all, in the order they are made and, reversed, destroyed. Each area
// reaches its own part through an accessor of its own (traceState(),
// gdiState(), desktop(), ...).
//
// Besides these, a few parts keep a little process-wide state of their own
// that reset() does not touch, because it belongs to the process rather
// than to a run: the program's name and the status line (core/error_line),
// the signal handlers' files (core/signals) and the X connection's owner
// (sdl2/x11).
#pragma once

namespace platform {

// Drops everything the layer holds (windows, classes, objects, timers,
// queued messages, the session, failures, the backend) without calling any
// window procedure, and closes the trace. Handles are numbered from the
// start again afterwards, as a new process would find them.
void reset();

}  // namespace platform
