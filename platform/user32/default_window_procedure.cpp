// DefWindowProcA: what a window does with the messages its procedure does
// not handle.
//
//   WM_NCCREATE       TRUE, so creation goes on
//   WM_CLOSE          destroys the window
//   WM_SYSCOMMAND     SC_CLOSE becomes WM_CLOSE; SC_MINIMIZE, SC_MAXIMIZE
//                     and SC_RESTORE change the window's state
//   WM_SYSKEYDOWN     Alt+F4 posts WM_SYSCOMMAND with SC_CLOSE
//   WM_ERASEBKGND     fills the update region with the class brush, and
//                     returns nonzero when there is one
//   WM_PAINT          validates the update region
//   WM_SETTEXT        makes the text (NULL: none) the caption, shown by the
//                     backend's window, and returns TRUE
// Everything else returns 0.
#include "core/text.h"
#include "core/trace.h"
#include "gdi32/device_context.h"
#include "gdi32/gdi_objects.h"
#include "gdi32/gdi_state.h"
#include "user32/desktop.h"

using namespace platform;

namespace {

LRESULT defaultHandling(Window& window, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            destroyWindow(window);
            return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    sendMessage(window, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(window.handle, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(window.handle, SW_SHOWMAXIMIZED);
                    break;
                case SC_RESTORE:
                    ShowWindow(window.handle, SW_RESTORE);
                    break;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Bit 29 of the long parameter: Alt was held.
            if (wParam == VK_F4 && (lParam & (1 << 29)))
                postMessage(window.handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_ERASEBKGND: {
            gdi::DeviceContext* context = gdi::findDeviceContext(reinterpret_cast<HDC>(wParam));
            const gdi::Brush* brush = gdi::findBrushOrColour(window.background);
            if (!context || !brush) return 0;
            // Inside a paint the context is clipped to the update region
            // already; an erase sent from elsewhere covers the client area,
            // wherever the viewport origin has moved the logical points.
            const POINT o = context->origin;
            gdi::fillRect(*context,
                          RECT{-o.x, -o.y, window.client.width - o.x, window.client.height - o.y},
                          *brush);
            return 1;
        }
        case WM_PAINT:
            window.update = UpdateRegion{};
            return 0;
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            window.caption = text ? text : "";
            if (window.ownsBackendWindow)
                desktop().backend->setTitle(utf8FromCp1250(window.caption));
            return TRUE;
        }
        default:
            return 0;
    }
}

}  // namespace

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    trace::Call call("DefWindowProcA");
    call.handle(hWnd).raw(trace::messageName(Msg)).hex(wParam);
    if (const char* record = recordOfLParam(Msg))
        call.raw(record);
    else
        call.hex(static_cast<std::uint64_t>(lParam));
    Window* window = findWindow(hWnd);
    if (!window) return call.result(LRESULT{0});
    return call.result(defaultHandling(*window, Msg, wParam, lParam));
}
