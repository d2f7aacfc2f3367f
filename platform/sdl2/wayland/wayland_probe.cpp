// Connecting to the compositor, listing its globals, and disconnecting.
#include "sdl2/wayland/wayland_probe.h"

#include <poll.h>
#include <wayland-client.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace platform::sdl2 {
namespace {

// A compositor that is running answers a first request within
// milliseconds; one that has not answered in this time never will.
constexpr std::chrono::milliseconds kAnswerLimit{5000};

struct Needed {
    const char* interface;
    const char* missing;  // what the user is told when it is not there
    bool offered = false;
};

struct Globals {
    std::vector<Needed> needed;
};

void announce(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    for (Needed& need : static_cast<Globals*>(data)->needed)
        if (std::strcmp(interface, need.interface) == 0) need.offered = true;
}

void withdraw(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{announce, withdraw};

void answered(void* data, wl_callback*, std::uint32_t) {
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener kSyncListener{answered};

// Reads and handles the compositor's events until `done`, for at most the
// answer limit. Empty when it came; otherwise what went wrong.
std::string waitFor(wl_display* display, const bool& done) {
    const std::string broken = "the compositor closed the connection";
    const auto end = std::chrono::steady_clock::now() + kAnswerLimit;
    while (!done) {
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0) return broken;
        if (done) {
            wl_display_cancel_read(display);
            break;
        }
        wl_display_flush(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd ready{wl_display_get_fd(display), POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1) {
            wl_display_cancel_read(display);
            return "the compositor did not answer within " +
                   std::to_string(kAnswerLimit.count() / 1000) + " s";
        }
        if (wl_display_read_events(display) != 0 || wl_display_dispatch_pending(display) < 0)
            return broken;
    }
    return {};
}

}  // namespace

CompositorFitness probeWaylandCompositor() {
    CompositorFitness fitness;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return fitness;
    fitness.reachable = true;
    Globals globals{{{"wl_compositor", "offers no wl_compositor"},
                     {"wl_shm", "offers no shared memory (wl_shm)"},
                     {"xdg_wm_base", "offers no desktop shell (xdg_wm_base)"},
                     {"wl_seat", "offers no input seat"}}};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    // The compositor lists every global before it answers the sync that
    // follows the registry request.
    bool synced = false;
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &kSyncListener, &synced);
    const std::string failure = waitFor(display, synced);
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!failure.empty()) {
        fitness.unfit = failure;
        return fitness;
    }
    for (const Needed& need : globals.needed) {
        if (!need.offered) {
            fitness.unfit = std::string("the compositor ") + need.missing;
            break;
        }
    }
    return fitness;
}

}  // namespace platform::sdl2
