// Drawing with the selected pen outside a path.
#pragma once

#include "gdi32/device_context.h"
#include "gdi32/gdi_objects.h"

namespace platform::gdi {

// Strokes the segment from `from` to `to` (its end pixel excluded for a
// one-pixel pen, as LineTo draws).
void strokeSegment(Framebuffer& target, const Pen& pen, POINT from, POINT to);

// While a path is being built, adds the segment to it and returns true.
bool addLineToPath(DeviceContext& context, POINT from, POINT to);

// While a path is being built, starts a new figure at `at`.
void startFigure(DeviceContext& context, POINT at);

}  // namespace platform::gdi
