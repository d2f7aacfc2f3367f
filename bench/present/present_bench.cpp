// The present on a real X window, measured against the least any present
// can cost there: putting SDL's window surface, already filled, on the
// window (SDL_UpdateWindowSurface) and nothing else.
//
// The client area is gridspin's, 784 x 561. Before each timed present a
// frame of the spinning grid is drawn into a framebuffer as LineTo draws
// it (5,100 one-pixel segments after the erase, each reported to the
// framebuffer), the next of gridspin's angles each time through a quarter
// turn, so the changed part is what gridspin's own presents get. Then one
// of four is timed: (a) the put alone, (b) our present of the whole frame,
// (c) our present of the changed part only, copied into SDL's surface, and
// (d) the same present from a framebuffer whose memory the X server shares,
// put with no copy, as the window's own framebuffer is where MIT-SHM allows
// (it needs MIT-SHM, and reports an error without it). X requests are
// asynchronous, so each timed step ends with XSync on SDL's own connection:
// the time runs until the X server has carried the put out, the same in all
// (SDL 2.26 waits for its shared-memory put itself, so the XSync adds an
// empty round trip). Only the present is timed, not the drawing, so the
// CPU column, which counts the drawing too, says nothing here.
//
// It needs an X display; without DISPLAY it says so and measures nothing.
// WAYLAND_DISPLAY is ignored, so the window is always on X11. Run it under
// Xvfb, pinned to one core (the X server is left unpinned), as one line:
//
//   xvfb-run -a -s '-screen 0 1024x768x24' taskset -c 11
//     build/release/bench/present/present_bench
//     --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// After the run the ratios of the median real times are printed.
#include <SDL.h>
#include <SDL_syswm.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gdi32/framebuffer.h"
#include "grid_segments.h"
#include "raster/line.h"
#include "ratio_reporter.h"
#include "sdl2/sdl2_presenter.h"
#include "sdl2/sdl2_video.h"
#include "sdl2/sdl2_window.h"

namespace {

constexpr platform::ClientSize kClient{784, 561};
// gridspin turns its grid by 0.01 a tick; the grid looks the same after a
// quarter turn.
constexpr int kAngles = 157;
constexpr float kTurn = 0.01f;

using bench::Segment;

const std::vector<std::vector<Segment>>& gridFrames() {
    static const std::vector<std::vector<Segment>> frames = bench::turnedGridFrames(
        kAngles, [](int k) { return 0.7f + kTurn * k; }, kClient.width / 2, kClient.height / 2);
    return frames;
}

// The window and what draws the frames, for the whole run.
class Window {
  public:
    static Window* open(std::string& error) {
        static std::unique_ptr<Window> window;
        if (window) return window.get();
        auto video = platform::sdl2::VideoSession::open(error);
        if (!video) return nullptr;
        auto native = platform::sdl2::NativeWindow::create("present_bench", kClient, 1, error);
        if (!native) return nullptr;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(native->handle(), &info) || info.subsystem != SDL_SYSWM_X11) {
            error = "the window is not on X11";
            return nullptr;
        }
        native->show(platform::WindowState::Normal, kClient);
        SDL_Event event;
        while (SDL_WaitEventTimeout(&event, 200))
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
                break;
        window.reset(new Window(std::move(video), std::move(native), info.info.x11.display));
        return window.get();
    }

    SDL_Window* handle() const { return native_->handle(); }

    // Waits until the X server has done everything asked of it.
    void sync() const { XSync(display_, False); }

    // One way of presenting: a framebuffer and the presenter that shows it.
    struct Road {
        platform::Framebuffer framebuffer;
        platform::sdl2::Presenter presenter;
    };

    // Draws the next frame as gridspin's paint does and returns the part
    // that changed since the frame before.
    raster::Canvas drawNextFrame(Road& road) {
        const std::vector<Segment>& segments = gridFrames()[next_++ % kAngles];
        platform::Framebuffer& framebuffer = road.framebuffer;
        framebuffer.fillAll(0xFFFFFF);
        const raster::Canvas canvas = framebuffer.canvas();
        for (const Segment& s : segments) {
            raster::drawLine(canvas, s.from, s.to, 0);
            framebuffer.noteDrawn(std::min(s.from.x, s.to.x) - 1, std::min(s.from.y, s.to.y) - 1,
                                  std::max(s.from.x, s.to.x) + 1, std::max(s.from.y, s.to.y) + 1);
        }
        return framebuffer.takeChanged();
    }

    // Frames copied into SDL's surface.
    Road& copied() { return copied_; }
    // Frames put from memory the X server shares; null without MIT-SHM.
    Road* shared() { return shared_ ? shared_.get() : nullptr; }

  private:
    Window(std::unique_ptr<platform::sdl2::VideoSession> video,
           std::unique_ptr<platform::sdl2::NativeWindow> native, Display* display)
        : video_(std::move(video)), native_(std::move(native)), display_(display) {
        start(copied_);
        shared_ = std::make_unique<Road>();
        platform::PixelSource source = shared_->presenter.pixelSource(handle());
        if (!source) {
            shared_.reset();
            return;
        }
        shared_->framebuffer.usePixelsFrom(std::move(source));
        start(*shared_);
        if (!shared_->presenter.presentedWithoutCopy()) shared_.reset();
    }

    void start(Road& road) {
        road.framebuffer.resize(kClient.width, kClient.height);
        road.framebuffer.fillAll(0xFFFFFF);
        const raster::Canvas frame = road.framebuffer.canvas();
        road.presenter.present(handle(), frame, frame);
    }

    std::unique_ptr<platform::sdl2::VideoSession> video_;
    std::unique_ptr<platform::sdl2::NativeWindow> native_;
    Display* display_;
    Road copied_;
    std::unique_ptr<Road> shared_;
    int next_ = 0;
};

enum class Present { PutAlone, Whole, ChangedPart, WithoutCopy };

void present(benchmark::State& state, Present what) {
    std::string error;
    Window* window = Window::open(error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    Window::Road* road = what == Present::WithoutCopy ? window->shared() : &window->copied();
    if (!road) {
        state.SkipWithError("the X server shares no memory (MIT-SHM), so frames are copied");
        return;
    }
    double changedPixels = 0;
    for (auto _ : state) {
        const raster::Canvas changed = window->drawNextFrame(*road);
        const raster::Canvas frame = road->framebuffer.canvas();
        changedPixels += static_cast<double>(changed.width) * changed.height;
        const auto start = std::chrono::steady_clock::now();
        switch (what) {
            case Present::PutAlone:
                SDL_UpdateWindowSurface(window->handle());
                break;
            case Present::Whole:
                road->presenter.present(window->handle(), frame, frame);
                break;
            case Present::ChangedPart:
            case Present::WithoutCopy:
                road->presenter.present(window->handle(), frame, changed);
                break;
        }
        window->sync();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // The changed part's share of the client area, on average.
    state.counters["part"] = changedPixels / static_cast<double>(state.iterations()) /
                             (static_cast<double>(kClient.width) * kClient.height);
}

void BM_PutAlone(benchmark::State& state) {
    present(state, Present::PutAlone);
}
void BM_PresentWhole(benchmark::State& state) {
    present(state, Present::Whole);
}
void BM_PresentChangedPart(benchmark::State& state) {
    present(state, Present::ChangedPart);
}

void BM_PresentWithoutCopy(benchmark::State& state) {
    present(state, Present::WithoutCopy);
}

BENCHMARK(BM_PutAlone)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentWhole)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentChangedPart)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentWithoutCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

void printRatios(const bench::RatioReporter& report) {
    // Benchmarks that time themselves carry that in their names.
    const std::string put = "BM_PutAlone/manual_time";
    bench::RatioReporter::section(
        "Ratios of real times (how many times as long as the put alone):",
        {
            report.ratio("whole present / put alone", "BM_PresentWhole/manual_time", put),
            report.ratio("changed-part present / put alone", "BM_PresentChangedPart/manual_time",
                         put),
            report.ratio("no-copy present / put alone", "BM_PresentWithoutCopy/manual_time", put),
        });
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr,
                     "present_bench: DISPLAY is not set, so there is no window to measure; run "
                     "it under Xvfb:\n  xvfb-run -a -s '-screen 0 1024x768x24' taskset -c 11 %s\n",
                     argv[0]);
        return 0;
    }
    unsetenv("WAYLAND_DISPLAY");
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
