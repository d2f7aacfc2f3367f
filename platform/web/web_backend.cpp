#include "web/web_backend.h"

#include <emscripten.h>
#include <sys/stat.h>
#include <wasm_simd128.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "backend/queued_user_actions.h"
#include "core/error_line.h"
#include "core/trace_state.h"

// The page's side of the seam, in web/page.js; Module.page is null where
// there is no page.
// clang-format off
EM_JS(int, web_has_page, (), { return Module.page ? 1 : 0; });
EM_JS(void, web_create, (const char* title, int width, int height), {
    Module.page.create(UTF8ToString(title), width, height);
});
EM_JS(void, web_destroy, (), { Module.page.destroy(); });
EM_JS(void, web_set_state, (int state, int width, int height), {
    Module.page.setState(state, width, height);
});
// The program's clock: the timer messages handled so far and whether the
// user has it paused, which the page keeps in its address (PLATFORM_START).
EM_JS(void, web_clock, (double tick, int paused), {
    if (Module.page.clock) Module.page.clock(tick, paused !== 0);
});
// Pointers are unsigned: the heap may grow past 2 GiB (web/CMakeLists.txt).
// `last` says that the strip ends the frame.
EM_JS(void, web_put, (const void* rgba, int x, int y, int width, int height, int frameWidth,
                      int frameHeight, int last), {
    rgba >>>= 0;
    Module.page.put(HEAPU8.subarray(rgba, rgba + width * height * 4), x, y, width, height,
                    frameWidth, frameHeight, last !== 0);
});
// The next event of the page's controls into `out` (kind, width, height);
// 0 when there is none.
EM_JS(int, web_take_event, (int* out), {
    var event = Module.page.events.shift();
    if (!event) return 0;
    HEAP32[out >>> 2] = event.kind;
    HEAP32[(out >>> 2) + 1] = event.width;
    HEAP32[(out >>> 2) + 2] = event.height;
    return 1;
});
// Returns to the page until `ms` have passed (for ever when negative) or
// the page has an event.
// The page counts the time the program runs between waits (page.busy).
EM_JS(void, web_wait, (double ms), {
    Asyncify.handleSleep(function(wakeUp) {
        var page = Module.page;
        page.busy += performance.now() - page.resumedAt;
        function resume() { page.wake = null; page.resumedAt = performance.now(); wakeUp(); }
        if (page.events.length) { setTimeout(resume, 0); return; }
        var timer = ms >= 0 ? setTimeout(resume, ms) : null;
        page.wake = function() { if (timer !== null) clearTimeout(timer); resume(); };
    });
});
EM_JS(void, web_message_box, (const char* caption, const char* text, unsigned type), {
    var captionText = UTF8ToString(caption), bodyText = UTF8ToString(text);
    Asyncify.handleSleep(function(wakeUp) {
        Module.page.messageBox(captionText, bodyText, type, function() { setTimeout(wakeUp, 0); });
    });
});
// Node's umask under Node; the usual 022 in a page.
EM_JS(int, web_process_umask, (), {
    return typeof process === 'object' && process.umask ? process.umask() : 0x12;
});
// clang-format on

namespace platform {
namespace {

// emscripten's C library starts with a umask of 0777, under which the files
// the layer writes would get no permissions at all.
const bool kUmaskSet = (umask(static_cast<mode_t>(web_process_umask())), true);

// The kinds as page.js sends them.
constexpr BackendEvent::Kind kPageKinds[] = {
    BackendEvent::Kind::CloseRequest, BackendEvent::Kind::Resized,   BackendEvent::Kind::Minimized,
    BackendEvent::Kind::Restored,     BackendEvent::Kind::Maximized, BackendEvent::Kind::Exposed,
    BackendEvent::Kind::Clock,
};

// A trace written to the console (a device, written directly) goes out
// before every wait, so that it shows as the program runs; the layer
// otherwise writes it in blocks of a megabyte.
void flushConsoleTrace() {
    trace::TraceState& state = trace::traceState();
    if (!state.file || state.used == 0 || *state.file->temporaryName() != '\0') return;
    std::string error;
    state.busy = 1;
    const bool written = state.file->write(state.buffer.get(), state.used, error);
    state.used = 0;
    state.busy = 0;
    if (!written) {
        state.active = false;
        state.file->abandon();
        state.file.reset();
        exitWithError(ExitCode::Failed, state.source + ": " + error);
    }
}

// Framebuffer pixels (0x00RRGGBB) as the canvas takes them: bytes R, G, B,
// A in memory, a little-endian 0xAABBGGRR.
inline std::uint32_t rgbaFromPixel(raster::Pixel pixel) {
    return 0xFF000000u | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
}

// A row of them, four at a time: in memory a pixel is B, G, R, 0, so one
// byte shuffle and the opaque alpha make it R, G, B, A. The compiler left
// the loop above unvectorised, and the changed box of a turning grid is
// most of the window, converted on every tick.
void rgbaFromRow(const raster::Pixel* in, std::uint32_t* out, int count) {
    const v128_t opaque = wasm_i32x4_splat(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const v128_t pixels = wasm_v128_load(in + x);
        const v128_t swapped = wasm_i8x16_shuffle(pixels, pixels, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8,
                                                  11, 14, 13, 12, 15);
        wasm_v128_store(out + x, wasm_v128_or(swapped, opaque));
    }
    for (; x < count; ++x) out[x] = rgbaFromPixel(in[x]);
}

class WebBackend final : public Backend, public QueuedUserActions {
  public:
    WebBackend() : start_(emscripten_get_now()) {}

    std::int64_t now() override { return static_cast<std::int64_t>(emscripten_get_now() - start_); }

    bool waitEvent(std::int64_t deadline, BackendEvent& event) override {
        for (;;) {
            if (pollEvent(event)) return true;
            const std::int64_t time = now();
            if (deadline != INT64_MAX && time >= deadline) return false;
            flushConsoleTrace();
            web_wait(deadline == INT64_MAX ? -1.0 : static_cast<double>(deadline - time));
        }
    }

    bool pollEvent(BackendEvent& event) override {
        if (!takeEvent(event)) return false;
        // The page shows the state the window is given (its canvas hidden
        // while minimised), whoever asked for it.
        switch (event.kind) {
            case BackendEvent::Kind::Minimized:
                web_set_state(static_cast<int>(WindowState::Minimized), 0, 0);
                break;
            case BackendEvent::Kind::Restored:
                web_set_state(static_cast<int>(WindowState::Normal), event.size.width,
                              event.size.height);
                break;
            case BackendEvent::Kind::Maximized:
                web_set_state(static_cast<int>(WindowState::Maximized), event.size.width,
                              event.size.height);
                break;
            default:
                break;
        }
        return true;
    }

    bool takeEvent(BackendEvent& event) {
        if (takeQueued(event)) return true;
        int fields[3];
        if (!web_take_event(fields)) return false;
        const auto kind = static_cast<std::size_t>(fields[0]);
        if (kind >= std::size(kPageKinds)) return false;
        event = {};
        event.kind = kPageKinds[kind];
        event.size = {fields[1], fields[2]};
        if (event.kind == BackendEvent::Kind::Restored) event.size = client_;
        // The page's Maximise gives the room it has; without one, the size
        // a window gets where the window system does not say.
        if (event.kind == BackendEvent::Kind::Maximized &&
            (event.size.width <= 0 || event.size.height <= 0))
            event.size = kMaximizedClient;
        if (event.kind == BackendEvent::Kind::Resized) client_ = event.size;
        // The page's keys for the program's clock, as page.js numbers them.
        if (event.kind == BackendEvent::Kind::Clock) {
            if (fields[1] < 0 || fields[1] > static_cast<int>(BackendEvent::ClockKey::NormalSpeed))
                return false;
            event.clock = static_cast<BackendEvent::ClockKey>(fields[1]);
            event.size = {};
        }
        return true;
    }

    bool createWindow(const std::string& title, ClientSize client) override {
        client_ = client;
        web_create(title.c_str(), client.width, client.height);
        return true;
    }
    void destroyWindow() override { web_destroy(); }
    void setState(WindowState state, ClientSize client) override {
        if (state == WindowState::Normal) client_ = client;
        web_set_state(static_cast<int>(state), client.width, client.height);
    }

    void clockChanged(std::uint64_t tick, bool paused) override {
        web_clock(static_cast<double>(tick), paused ? 1 : 0);
    }

    void present(raster::Canvas frame, raster::Canvas changed) override {
        if (frame.width <= 0 || frame.height <= 0) return;
        // A canvas of another size starts blank: the whole frame goes.
        if (frame.width != shownWidth_ || frame.height != shownHeight_) changed = frame;
        shownWidth_ = frame.width;
        shownHeight_ = frame.height;
        if (changed.width <= 0 || changed.height <= 0) return;
        // The box goes in strips of whole rows, each converted into one
        // buffer of at most kStripPixels (or one row): the conversion then
        // costs the heap a few MiB beside the framebuffer, not a second
        // framebuffer, which the largest client could not have.
        const int rows = std::clamp(kStripPixels / changed.width, 1, changed.height);
        rgba_.resize(static_cast<std::size_t>(changed.width) * rows);
        for (int top = changed.top; top < changed.bottom(); top += rows) {
            const int bottom = std::min(top + rows, changed.bottom());
            std::uint32_t* out = rgba_.data();
            for (int y = top; y < bottom; ++y, out += changed.width)
                rgbaFromRow(changed.row(y) + changed.left, out, changed.width);
            web_put(rgba_.data(), changed.left - frame.left, top - frame.top, changed.width,
                    bottom - top, frame.width, frame.height, bottom == changed.bottom());
        }
    }

    void messageBox(const std::string& caption, const std::string& text,
                    std::uint32_t type) override {
        flushConsoleTrace();
        web_message_box(caption.c_str(), text.c_str(), type);
    }

    UserActions& userActions() override { return *this; }

  private:
    // A window of up to 1024 x 1024 goes in one strip.
    static constexpr int kStripPixels = 1 << 20;

    double start_;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    std::vector<std::uint32_t> rgba_;
};

}  // namespace

bool inWebPage() {
    return web_has_page() != 0;
}

std::unique_ptr<Backend> createWebBackend() {
    if (!inWebPage()) return nullptr;
    return std::make_unique<WebBackend>();
}

}  // namespace platform
