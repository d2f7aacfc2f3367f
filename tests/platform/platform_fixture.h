// The fixture every in-process test of the layer shares: a headless backend
// on a virtual clock, one recording window procedure, and a clean layer
// before and after each test, since the layer's state is process-global.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/failures.h"
#include "core/trace.h"
#include "gdi32/gdi_objects.h"
#include "headless/headless_backend.h"
#include "process/context.h"
#include "user32/desktop.h"
#include "winapi.h"

namespace platform::test {

// Each call of the recording window procedure is kept with its parameters,
// so that a test can check what its windows were sent and in what order.
struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A test answers messages itself through the handler; a message it gives
// no answer to goes on to DefWindowProcA, as a program's procedure passes it.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline std::vector<Received>& received() {
    static std::vector<Received> log;
    return log;
}

inline Handler& handler() {
    static Handler current;
    return current;
}

inline LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    received().push_back({window, message, wParam, lParam});
    if (handler()) {
        if (const std::optional<LRESULT> answer = handler()(window, message, wParam, lParam))
            return *answer;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Many checks need only the order of the messages, not their parameters.
inline std::vector<UINT> receivedMessages() {
    std::vector<UINT> messages;
    for (const Received& r : received()) messages.push_back(r.message);
    return messages;
}

inline constexpr const char* kClassName = "PlatformTestClass";

class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset();
        desktop().backend = createHeadlessBackend(true);
        received().clear();
    }

    void TearDown() override {
        // The handler may refer to the finished test's locals.
        handler() = nullptr;
        reset();
        received().clear();
    }

    static ATOM registerClass(const char* name = kClassName, HBRUSH background = nullptr,
                              UINT style = CS_HREDRAW | CS_VREDRAW) {
        WNDCLASSA c{};
        c.style = style;
        c.lpfnWndProc = recordingProcedure;
        c.hbrBackground =
            background ? background : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        c.lpszClassName = name;
        return RegisterClassA(&c);
    }

    // The test class is registered on first use; the window is not shown.
    static HWND createWindow(int width = 800, int height = 600,
                             const char* className = kClassName) {
        if (className == kClassName && !classRegistered(kClassName)) registerClass();
        return CreateWindowExA(0, className, "Test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                               CW_USEDEFAULT, width, height, nullptr, nullptr, nullptr, nullptr);
    }

    // Most tests start from a window that is shown and painted once, with
    // its log cleared, so that only what they do themselves shows.
    static HWND createPaintedWindow(int width = 800, int height = 600,
                                    const char* className = kClassName) {
        HWND window = createWindow(width, height, className);
        ShowWindow(window, SW_SHOWNORMAL);
        paint(window);
        received().clear();
        return window;
    }

    // This validates the window as a WM_PAINT that draws nothing does.
    static PAINTSTRUCT paint(HWND window) {
        PAINTSTRUCT ps{};
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return ps;
    }

    static bool classRegistered(const char* name) {
        for (const WindowClass& c : desktop().classes)
            if (c.name == name) return true;
        return false;
    }

    static Window& windowOf(HWND handle) {
        Window* window = findWindow(handle);
        if (!window) throw std::runtime_error("no live window behind the handle");
        return *window;
    }

    // Pixels of the client area are 0x00RRGGBB.
    static raster::Pixel pixel(HWND handle, int x, int y) {
        return windowOf(handle).framebuffer.canvas().row(y)[x];
    }

    // GetMessageA, but only when something is sure to be handed out: with
    // the virtual clock and nothing pending it would spin for ever.
    static BOOL getMessage(MSG& msg) {
        const Desktop& state = desktop();
        bool pending = !state.posted.empty() || state.quitPosted || !state.timers.empty();
        for (const auto& window : state.windows) pending = pending || paintPending(*window);
        if (!pending) {
            ADD_FAILURE() << "GetMessageA would wait for ever: nothing is pending";
            return -2;
        }
        return GetMessageA(&msg, nullptr, 0, 0);
    }

    // Shows an 800 x 600 window, paints its client area black, then
    // invalidates it with erasing and paints again: what is left is what
    // the class brush's erase made of it.
    static void blackenThenErase(HWND window) {
        ShowWindow(window, SW_SHOWNORMAL);
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        const RECT whole{0, 0, 784, 561};
        FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(window, &ps);
        InvalidateRect(window, nullptr, TRUE);
        paint(window);
    }

    static std::int64_t now() { return desktop().backend->now(); }

    // Moves the virtual clock on, as a thread busy elsewhere would see it.
    static void advanceClockTo(std::int64_t when) {
        BackendEvent event;
        desktop().backend->waitEvent(when, event);
    }
};

}  // namespace platform::test
