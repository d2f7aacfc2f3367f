// Invalidation, validation and the paint bracket.
//
// The update region is kept as one rectangle, the union of what was
// invalidated. ValidateRect takes a rectangle out of it where what is left
// is a rectangle still (one that covers it whole, or a whole side of it),
// and otherwise leaves it as it was: the region stays a rectangle, and
// never loses a part that still needs painting. A window whose update region is not empty gets
// WM_PAINT while it is visible and not minimised; one with an empty client area still gets it when
// invalidated. BeginPaint erases through WM_ERASEBKGND when the region was marked for erasing and
// empties the region; EndPaint sends the client area out (frame_output.h): the present, with the
// part of it that has changed since the last present, the capture and the recording. What is drawn
// between the two reaches only the region that was invalid.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/failures.h"
#include "core/trace.h"
#include "gdi32/device_context.h"
#include "gdi32/gdi_objects.h"
#include "gdi32/gdi_state.h"
#include "raster/canvas.h"
#include "user32/desktop.h"
#include "user32/frame_output.h"

using namespace platform;

namespace {

std::string rectText(const RECT* rect) {
    if (!rect) return "NULL";
    char text[64];
    std::snprintf(text, sizeof text, "{%d, %d, %d, %d}", static_cast<int>(rect->left),
                  static_cast<int>(rect->top), static_cast<int>(rect->right),
                  static_cast<int>(rect->bottom));
    return text;
}

// What is left of the update rectangle `update` once `valid` is taken out
// of it, as a rectangle that holds all of it.
RECT withoutValid(RECT update, const RECT& valid) {
    const bool acrossX = valid.left <= update.left && valid.right >= update.right;
    const bool acrossY = valid.top <= update.top && valid.bottom >= update.bottom;
    if (acrossX && valid.top <= update.top && valid.bottom > update.top)
        update.top = std::min(valid.bottom, update.bottom);
    else if (acrossX && valid.bottom >= update.bottom && valid.top < update.bottom)
        update.bottom = std::max(valid.top, update.top);
    else if (acrossY && valid.left <= update.left && valid.right > update.left)
        update.left = std::min(valid.right, update.right);
    else if (acrossY && valid.right >= update.right && valid.left < update.right)
        update.right = std::max(valid.left, update.left);
    return update;
}

}  // namespace

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    trace::Call call("InvalidateRect");
    call.handle(hWnd).raw(rectText(lpRect)).integer(bErase);
    Window* window = findWindow(hWnd);
    if (failing(Operation::InvalidateRect) || !window) return call.result(FALSE);
    if (!lpRect) {
        invalidateWholeClient(*window, bErase != FALSE);
        return call.result(TRUE);
    }
    const RECT clipped{std::max(lpRect->left, LONG{0}), std::max(lpRect->top, LONG{0}),
                       std::min(lpRect->right, LONG{window->client.width}),
                       std::min(lpRect->bottom, LONG{window->client.height})};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return call.result(TRUE);
    UpdateRegion& update = window->update;
    if (!update.invalid) {
        update.rect = clipped;
    } else {
        update.rect =
            RECT{std::min(update.rect.left, clipped.left), std::min(update.rect.top, clipped.top),
                 std::max(update.rect.right, clipped.right),
                 std::max(update.rect.bottom, clipped.bottom)};
    }
    update.invalid = true;
    update.erase = update.erase || bErase;
    return call.result(TRUE);
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
    trace::Call call("ValidateRect");
    call.handle(hWnd).raw(rectText(lpRect));
    Window* window = findWindow(hWnd);
    if (failing(Operation::ValidateRect) || !window) return call.result(FALSE);
    UpdateRegion& update = window->update;
    // An empty client area's region is empty already and goes only whole.
    const bool empty =
        update.rect.left >= update.rect.right || update.rect.top >= update.rect.bottom;
    if (!update.invalid || (lpRect && empty)) return call.result(TRUE);
    const RECT left = lpRect ? withoutValid(update.rect, *lpRect) : RECT{};
    if (left.left >= left.right || left.top >= left.bottom)
        update = UpdateRegion{};
    else
        update.rect = left;
    return call.result(TRUE);
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    trace::Call call("UpdateWindow");
    call.handle(hWnd);
    Window* window = findWindow(hWnd);
    if (failing(Operation::UpdateWindow) || !window) return call.result(FALSE);
    if (paintPending(*window)) sendMessage(*window, WM_PAINT, 0, 0);
    return call.result(TRUE);
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    trace::Call call("GetClientRect");
    call.handle(hWnd).raw(lpRect ? "&RECT" : "NULL");
    Window* window = findWindow(hWnd);
    if (failing(Operation::GetClientRect) || !window || !lpRect) return call.result(FALSE);
    *lpRect = RECT{0, 0, window->client.width, window->client.height};
    return call.result(TRUE);
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    trace::Call call("BeginPaint");
    call.handle(hWnd).raw(lpPaint ? "&PAINTSTRUCT" : "NULL");
    Window* window = findWindow(hWnd);
    if (!window || !lpPaint) return call.result(HDC{});
    // The region is emptied even when the operation is made to fail, so that
    // a failing BeginPaint cannot keep WM_PAINT coming for ever.
    if (failing(Operation::BeginPaint)) {
        window->update = UpdateRegion{};
        return call.result(HDC{});
    }
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = window->dc;
    lpPaint->rcPaint = window->update.rect;
    lpPaint->fErase = FALSE;
    // The platform clips the paint's device context to the update region:
    // the erase and all drawing until EndPaint reach only that rectangle.
    if (gdi::DeviceContext* context = gdi::findDeviceContext(window->dc))
        gdi::setClip(*context, window->update.rect);
    // The erase sees the region it is to fill; it is emptied afterwards.
    if (window->update.erase)
        lpPaint->fErase =
            sendMessage(*window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(window->dc), 0) == 0
                ? TRUE
                : FALSE;
    window->update = UpdateRegion{};
    // A window its own erase destroyed has nothing left to paint into.
    if (!window->alive) return call.result(HDC{});
    return call.result(window->dc);
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    trace::Call call("EndPaint");
    call.handle(hWnd).raw(lpPaint ? "&PAINTSTRUCT" : "NULL");
    Window* window = findWindow(hWnd);
    if (window) {
        if (gdi::DeviceContext* context = gdi::findDeviceContext(window->dc))
            gdi::setClip(*context, std::nullopt);
        sendFrameOut(*window);
    }
    return call.result(TRUE);
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    trace::Call call("FillRect");
    call.handle(hDC).raw(lprc ? "&RECT" : "NULL").handle(hbr);
    gdi::DeviceContext* context = gdi::findDeviceContext(hDC);
    const gdi::Brush* brush = gdi::findBrushOrColour(hbr);
    if (failing(Operation::FillRect) || !context || !lprc || !brush) return call.result(0);
    gdi::fillRect(*context, *lprc, *brush);
    return call.result(1);
}
