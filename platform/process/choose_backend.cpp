// The choice of backend at start-up (see choose_backend.h): the desktop
// window when one is asked for or a display is reachable, headless
// otherwise. Nothing here knows how a display is found; the window
// backend says whether it could open one.
#include "process/choose_backend.h"

#include "headless/headless_backend.h"
#ifdef __EMSCRIPTEN__
#include "web/web_backend.h"
#else
#include "sdl2/sdl2_backend.h"
#endif

namespace platform {

// In the browser build nothing here fails: what it cannot start was
// refused with the settings.
std::unique_ptr<Backend> chooseBackend(const Settings& settings,
                                       [[maybe_unused]] std::string& error, bool& headless) {
    headless = false;
    using Choice = Settings::BackendChoice;
#ifdef __EMSCRIPTEN__
    // In the browser the page is the window; under Node there is none, and
    // the default is headless. What either cannot do was refused with the
    // settings (browser_limits.cpp).
    if (settings.backend != Choice::Headless) {
        if (auto page = createWebBackend()) return page;
    }
#else
    // By default a reachable display gets the window; only when the window
    // was asked for by name is an unreachable one an error.
    if (settings.backend != Choice::Headless) {
        std::string why;
        if (auto window = createSdl2Backend(why)) return window;
        if (settings.backend == Choice::Window) {
            error = "PLATFORM_BACKEND: window: " + why;
            return nullptr;
        }
    }
#endif
    // A scripted session runs on a virtual clock: what it does depends only
    // on the script, never on how fast the machine is. A window's session
    // cannot: the window system keeps real time.
    const bool virtualClock = settings.script.has_value();
    headless = true;
    return createHeadlessBackend(virtualClock);
}

}  // namespace platform
