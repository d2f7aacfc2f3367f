/*
 * Makes and retires device contexts, fills rectangles through them, and answers the calls that
 * select objects or set the fill mode and viewport origin. Drawing starts from a canvas: the
 * target's pixels, cut to the clip, then shifted by the origin. The context caches it together
 * with the framebuffer generation it was made for, and a change of clip or origin zeroes that
 * number to force a rebuild. Pens and brushes are marked as selected and unmarked in pairs, from
 * creation through SelectObject to destruction.
 */
#include "gdi32/device_context.h"

#include <algorithm>
#include <vector>

#include "core/failures.h"
#include "core/handles.h"
#include "core/trace.h"
#include "gdi32/gdi_objects.h"
#include "gdi32/gdi_state.h"

namespace platform::gdi {
namespace {

std::vector<std::unique_ptr<DeviceContext>>& contexts() {
    return gdiState().deviceContexts;
}

}  // namespace

HDC createDeviceContext(Framebuffer& target) {
    auto context = std::make_unique<DeviceContext>();
    // The handle's index is the record's place plus one, so it must be taken before the push_back
    // below. Destroying a context empties its place without shrinking the table, so no index comes
    // up twice.
    context->handle = makeHandle<HDC>(HandleKind::DeviceContext,
                                      static_cast<std::uint32_t>(contexts().size() + 1));
    context->target = &target;
    usePen(*context, stockObject(BLACK_PEN), *findPen(stockObject(BLACK_PEN)));
    context->brush = stockObject(WHITE_BRUSH);
    markSelected(context->pen);
    markSelected(context->brush);
    contexts().push_back(std::move(context));
    return contexts().back()->handle;
}

// An unknown or already destroyed handle is ignored. The selections are released while the record
// still exists, and the line context is forgotten because it may hold a raw pointer to this
// record.
void destroyDeviceContext(HDC handle) {
    DeviceContext* context = findDeviceContext(handle);
    if (!context) return;
    markDeselected(context->pen);
    markDeselected(context->brush);
    forgetLineContext();
    // The record stays, emptied, so that a stale handle is refused rather
    // than reused for another window's context.
    contexts()[handleIndex(handle) - 1].reset();
}

// Copies the pen's values for drawing but leaves the selection marks to the caller. Width 0 counts
// as thin as well as 1; a PS_NULL pen never does, since it draws nothing.
void usePen(DeviceContext& context, HGDIOBJ handle, const Pen& pen) {
    context.pen = handle;
    context.penValue = pen;
    context.thinPen = pen.style != PS_NULL && pen.width <= 1;
    context.thinPenPixel = raster::pixelFromColorref(pen.colour);
}

void setClip(DeviceContext& context, std::optional<RECT> clip) {
    context.clip = clip;
    // Framebuffer generations start at 1, so 0 matches none and the next drawingCanvas call goes
    // to freshCanvas.
    context.canvasGeneration = 0;
}

void setOrigin(DeviceContext& context, POINT origin) {
    context.origin = origin;
    context.canvasGeneration = 0;
}

raster::Canvas freshCanvas(DeviceContext& context) {
    raster::Canvas canvas = context.target->canvas();
    // The clip is in device coordinates, so the cut has to come before the origin shifts the
    // canvas.
    if (context.clip)
        canvas = raster::subCanvas(canvas, context.clip->left, context.clip->top,
                                   context.clip->right, context.clip->bottom);
    if (context.origin.x == 0 && context.origin.y == 0) {
        context.canvas = canvas;
        context.canvasGeneration = context.target->generation();
        return canvas;
    }
    // The same pixels, each named by its logical point. The generation is
    // left stale, which keeps LineTo's fast path (device points) away.
    canvas.left -= context.origin.x;
    // With origin (10, 5), an unclipped canvas starts at logical (-10, -5), which is device (0,
    // 0).
    canvas.top -= context.origin.y;
    context.canvas = canvas;
    context.canvasGeneration = 0;
    return canvas;
}

void fillRect(DeviceContext& context, const RECT& rect, const Brush& brush) {
    if (brush.hollow) return;
    const raster::Pixel colour = raster::pixelFromColorref(brush.colour);
    // Also draws the lines still queued, so that the fill covers them.
    const raster::Canvas canvas = drawingCanvas(context);
    Framebuffer& target = *context.target;
    const POINT origin = context.origin;
    // The erase of a whole frame, the usual case.
    if (origin.x == 0 && origin.y == 0 && canvas.left == 0 && canvas.top == 0 &&
        canvas.width == target.width() && canvas.height == target.height() && rect.left <= 0 &&
        rect.top <= 0 && rect.right >= target.width() && rect.bottom >= target.height()) {
        // When the buffer's plain colour is already this one, only the box drawn since the last
        // whole fill is touched.
        target.fillAll(colour);
        return;
    }
    raster::fillRect(canvas, rect.left, rect.top, rect.right, rect.bottom, colour);
    // What was filled, in the canvas's own (logical) coordinates: only a
    // part that is not empty lies in the canvas, and moved by the origin,
    // in the buffer.
    const int left = std::max<int>(rect.left, canvas.left);
    const int top = std::max<int>(rect.top, canvas.top);
    const int right = std::min<int>(rect.right, canvas.right());
    const int bottom = std::min<int>(rect.bottom, canvas.bottom());
    if (left >= right || top >= bottom) return;
    // For a 100 x 50 buffer at origin (10, 5), the logical rectangle (-20, 0, 30, 20) is cut to
    // (-10, 0, 30, 20) and noted as (0, 5, 40, 25).
    target.noteFilled(left + origin.x, top + origin.y, right + origin.x, bottom + origin.y, colour);
}

}  // namespace platform::gdi

using namespace platform;

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    trace::Call call("SelectObject");
    call.handle(hdc).handle(h);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::SelectObject) || !context) return call.result(HGDIOBJ{});
    HGDIOBJ previous = nullptr;
    if (const gdi::Pen* pen = gdi::findPen(h)) {
        previous = context->pen;
        gdi::usePen(*context, h, *pen);
    } else if (gdi::findBrush(h)) {
        previous = context->brush;
        context->brush = h;
    } else if (gdi::findBitmap(h)) {
        // selectBitmap keeps the bitmap's own selection count, so this returns before the marking
        // below, which is for pens and brushes.
        return call.result(gdi::selectBitmap(*context, static_cast<HBITMAP>(h)));
    } else {
        return call.result(HGDIOBJ{});
    }
    gdi::markSelected(h);
    gdi::markDeselected(previous);
    return call.result(previous);
}

int WINAPI SetPolyFillMode(HDC hdc, int mode) {
    trace::Call call("SetPolyFillMode");
    call.handle(hdc).integer(mode);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::SetPolyFillMode) || !context || (mode != ALTERNATE && mode != WINDING))
        return call.result(0);
    const int previous = context->fillMode;
    context->fillMode = mode;
    return call.result(previous);
}

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    trace::Call call("SetViewportOrgEx");
    call.handle(hdc).integer(x).integer(y).raw(lppt ? "&POINT" : "NULL");
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    const auto far = [](int v) { return v < -gdi::kMaxOrigin || v > gdi::kMaxOrigin; };
    if (failing(Operation::SetViewportOrgEx) || !context || far(x) || far(y))
        return call.result(FALSE);
    // The old origin is handed out before setOrigin overwrites it; a refused call leaves the
    // caller's POINT untouched.
    if (lppt) *lppt = context->origin;
    gdi::setOrigin(*context, POINT{x, y});
    return call.result(TRUE);
}

int WINAPI GetPolyFillMode(HDC hdc) {
    trace::Call call("GetPolyFillMode");
    call.handle(hdc);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    // 0 can only mean an unknown handle, as ALTERNATE is 1 and WINDING is 2.
    return call.result(context ? context->fillMode : 0);
}
