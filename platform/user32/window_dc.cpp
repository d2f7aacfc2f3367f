// GetDC and ReleaseDC, and the system colours.
//
// GetDC hands out the window's own device context (every window has one
// for its whole life, as paint.cpp's BeginPaint does), unclipped outside a
// paint; inside one it is the paint's context, still clipped to it. What is
// drawn through it leaves the layer when it is released: ReleaseDC sends
// the client area out as EndPaint does (frame_output.h), so that a program
// that draws from WM_TIMER is presented, captured and recorded frame by
// frame like one that paints. GetDC(NULL), the screen's context, is not
// provided.
#include "core/failures.h"
#include "core/trace.h"
#include "gdi32/device_context.h"
#include "gdi32/gdi_state.h"
#include "gdi32/system_colours.h"
#include "user32/desktop.h"
#include "user32/frame_output.h"

using namespace platform;

HDC WINAPI GetDC(HWND hWnd) {
    trace::Call call("GetDC");
    call.handle(hWnd);
    Window* window = findWindow(hWnd);
    if (failing(Operation::GetDC) || !window) return call.result(HDC{});
    return call.result(window->dc);
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
    trace::Call call("ReleaseDC");
    call.handle(hWnd).handle(hDC);
    Window* window = findWindow(hWnd);
    if (failing(Operation::ReleaseDC) || !window || hDC != window->dc) return call.result(0);
    sendFrameOut(*window);
    return call.result(1);
}

DWORD WINAPI GetSysColor(int nIndex) {
    trace::Call call("GetSysColor");
    call.integer(nIndex);
    if (nIndex < 0 || nIndex >= gdi::kSystemColourCount) return call.result(DWORD{0});
    return call.result(DWORD{gdi::kSystemColours[nIndex]});
}

HBRUSH WINAPI GetSysColorBrush(int nIndex) {
    trace::Call call("GetSysColorBrush");
    call.integer(nIndex);
    if (nIndex < 0 || nIndex >= gdi::kSystemColourCount) return call.result(HBRUSH{});
    // A brush of the system's, the same one on every call, that every call
    // taking a brush takes; deleting it changes nothing.
    HGDIOBJ& brush = gdi::gdiState().systemColourBrushes[static_cast<std::size_t>(nIndex)];
    if (!brush)
        brush =
            gdi::gdiState().objects.addPermanent(gdi::Brush{gdi::kSystemColours[nIndex], false});
    return call.result(static_cast<HBRUSH>(brush));
}
