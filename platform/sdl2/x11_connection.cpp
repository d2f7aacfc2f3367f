// The X connection's loss handlers: Xlib calls them from inside the call
// that found the connection broken.
#include "sdl2/x11_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace platform::sdl2 {
namespace {

// Xlib's handlers are plain functions, so what they learn lives here.
struct Watch {
    std::atomic<bool> lost{false};
    std::string what;
    std::uint32_t wakeEventType = 0;
    pid_t owner = 0;
};

Watch watch;

// Returning from this one, instead of exiting, is what leaves the process
// running with a dead connection.
void recordLoss(Display*, void*) {
    watch.lost = true;
    SDL_Event wake{};
    wake.type = watch.wakeEventType;
    SDL_PushEvent(&wake);
}

// The first handler only words the loss; returning lets Xlib go on to the
// exit handler rather than print its own message.
int describeLoss(Display* display) {
    if (getpid() != watch.owner) return 0;
    if (watch.what.empty())
        watch.what = std::string("the X connection to ") + DisplayString(display) + " was broken";
    XSetIOErrorExitHandler(display, recordLoss, nullptr);
    std::fprintf(stderr, "DEBUG io on %p\n", static_cast<void*>(display));
    return 0;
}


}  // namespace

void watchX11Connection(SDL_Window* window, std::uint32_t wakeEventType) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watch.wakeEventType = wakeEventType;
    // A message box's child process inherits the handlers and has a
    // connection of its own, whose loss is none of the backend's business.
    watch.owner = getpid();
    XSetIOErrorHandler(describeLoss);
    XSetIOErrorExitHandler(info.info.x11.display, recordLoss, nullptr);
}

std::optional<std::string> lostX11Connection() {
    if (!watch.lost) return std::nullopt;
    return watch.what.empty() ? std::string("the X connection was broken") : watch.what;
}

}  // namespace platform::sdl2
