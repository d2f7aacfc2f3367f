// MoveToEx and LineTo: the current position and straight segments with the
// selected pen. A one-pixel pen follows the half-open line rule; a null pen
// draws nothing; wider pens are stroked as paths are. Inside a path bracket
// both build the path instead of drawing.
#include <algorithm>
#include <cstdint>

#include "core/failures.h"
#include "core/trace.h"
#include "gdi32/device_context.h"
#include "gdi32/gdi_objects.h"
#include "gdi32/gdi_state.h"
#include "gdi32/path.h"
#include "gdi32/pen.h"

using namespace platform;

namespace {

// MoveToEx and LineTo with everything they do: the trace, failures, paths
// and every pen. Kept out of line, so that the fast paths below do not
// pay for the registers and the stack these need.
[[gnu::noinline]] BOOL moveToInFull(HDC hdc, int x, int y, LPPOINT lppt) {
    trace::Call call("MoveToEx");
    call.handle(hdc).integer(x).integer(y).raw(lppt ? "&POINT" : "NULL");
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::MoveToEx) || !context) return call.result(FALSE);
    if (lppt) *lppt = context->position;
    const POINT at{x, y};
    context->position = at;
    if (context->buildingPath()) gdi::startFigure(*context, at);
    return call.result(TRUE);
}

[[gnu::noinline]] BOOL lineToInFull(HDC hdc, int x, int y) {
    trace::Call call("LineTo");
    call.handle(hdc).integer(x).integer(y);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::LineTo) || !context) return call.result(FALSE);
    // The end point is used as given, never read back from the context: a
    // POINT just stored as two halves and loaded whole stalls the load.
    const POINT from = context->position;
    const POINT to{x, y};
    context->position = to;
    if (context->buildingPath()) {
        gdi::addLineToPath(*context, from, to);
        return call.result(TRUE);
    }
    const gdi::Pen& pen = context->penValue;
    if (pen.style == PS_NULL) return call.result(TRUE);
    gdi::strokeSegment(gdi::drawingCanvas(*context), pen, from, to);
    // Everything a pen of this width can light lies within half its width
    // of the segment's box.
    const std::int64_t reach = std::int64_t{pen.width} / 2 + 1;
    gdi::noteDrawn(*context, std::int64_t{std::min(from.x, to.x)} - reach,
                   std::int64_t{std::min(from.y, to.y)} - reach,
                   std::int64_t{std::max(from.x, to.x)} + reach,
                   std::int64_t{std::max(from.y, to.y)} + reach);
    return call.result(TRUE);
}

// The grids' case: nothing traced or made to fail, no path being built, a
// one-pixel pen and a segment with both ends inside what the context draws
// into. It takes a fast path here, which lights the same pixels and
// leaves the same state as the whole one. A grid makes thousands of these
// calls a frame with one handle, which is looked up once.
gdi::DeviceContext* forFastPath(HDC hdc, Operation operation) {
    if (trace::active() || failing(operation)) return nullptr;
    gdi::LineContext& last = gdi::gdiState().lineContext;
    if (hdc == last.handle) return last.context;
    gdi::DeviceContext* found = gdi::findDeviceContext(hdc);
    if (!found || found->buildingPath()) return nullptr;
    last = {hdc, found};
    return found;
}

}  // namespace

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    if (gdi::DeviceContext* context = forFastPath(hdc, Operation::MoveToEx); context && !lppt) {
        context->position = POINT{x, y};
        return TRUE;
    }
    return moveToInFull(hdc, x, y, lppt);
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    gdi::DeviceContext* context = forFastPath(hdc, Operation::LineTo);
    if (context && context->thinPen && context->canvasGeneration == context->target->generation()) {
        const raster::Canvas& canvas = context->canvas;
        const POINT from = context->position;
        if (canvas.contains(from.x, from.y) && canvas.contains(x, y)) {
            context->position = POINT{x, y};
            context->target->queueLine(context->thinPenPixel, {from.x, from.y}, {x, y});
            return TRUE;
        }
    }
    return lineToInFull(hdc, x, y);
}
