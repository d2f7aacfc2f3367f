#include "sdl2/x11/x11_probe.h"

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::sdl2 {
namespace {

// As long as a Wayland compositor is given to answer.
constexpr std::chrono::milliseconds kAnswerLimit{5000};

bool silent = false;

struct Attempt {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

}  // namespace

std::string probeX11Server() {
    // Shared with the thread, which may outlive this call.
    auto attempt = std::make_shared<Attempt>();
    std::thread([attempt] {
        if (Display* display = XOpenDisplay(nullptr)) XCloseDisplay(display);
        const std::lock_guard lock(attempt->mutex);
        attempt->done = true;
        attempt->finished.notify_all();
    }).detach();
    std::unique_lock lock(attempt->mutex);
    if (attempt->finished.wait_for(lock, kAnswerLimit, [&] { return attempt->done; })) return {};
    silent = true;
    return "did not answer within " + std::to_string(kAnswerLimit.count() / 1000) + " s";
}

bool x11ServerSilent() {
    return silent;
}

}  // namespace platform::sdl2
