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
#include "gdi32/path.h"
#include "gdi32/pen.h"

using namespace platform;

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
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

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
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
    context->target->noteDrawn(std::int64_t{std::min(from.x, to.x)} - reach,
                               std::int64_t{std::min(from.y, to.y)} - reach,
                               std::int64_t{std::max(from.x, to.x)} + reach,
                               std::int64_t{std::max(from.y, to.y)} + reach);
    return call.result(TRUE);
}
