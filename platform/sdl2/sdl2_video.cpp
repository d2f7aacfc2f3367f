// Opens SDL's video subsystem on the first display driver that can be
// reached, with the hints every window of the backend relies on.
#include "sdl2/sdl2_video.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "sdl2/wayland/wayland_probe.h"
#include "sdl2/x11/x11_connection.h"
#include "sdl2/x11/x11_probe.h"

namespace platform::sdl2 {
namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

void setHints() {
    // Ctrl+C and SIGTERM end the program as they do in headless runs; SDL
    // would otherwise turn them into a quit event the layer does not expect.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A close request is the layer's to handle, not a reason for SDL to
    // post its own quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A drawing program has no business keeping the screen saver away, nor
    // asking a compositor to step aside as games do.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

// How the window surface reaches the screen, which only works one way on
// each driver. On X11 the surface is a shared-memory image put on the
// window as it is; with acceleration SDL would draw it through software
// OpenGL instead: some thirty threads and a hundred megabytes, and the X
// window recreated after creation. SDL 2.26 has no such image on Wayland:
// there the window surface exists only as a streaming texture drawn by a
// renderer, one to one, so the frame still arrives unchanged. The choice
// overrides SDL_FRAMEBUFFER_ACCELERATION from the environment, since the
// other value gives a blank window on Wayland.
void chooseSurfaceFor(Driver driver) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION,
                            driver == Driver::Wayland ? "1" : "0", SDL_HINT_OVERRIDE);
}

// Where Mesa renders in software (no GPU), its rasterizer starts a thread
// per core, all to draw one textured rectangle per frame; on one thread the
// same frames take less CPU time in all (50 frames of gridspin: 0.20 s
// against 0.27 s with fifteen threads). It must be set before Mesa starts,
// and before SDL starts any thread of its own; a user's own value is left
// alone.
void keepSoftwareRenderingOnOneThread() {
    setenv("LP_NUM_THREADS", "0", 0);
}

// Xlib writes its own complaints about a display it cannot open (a bad
// XAUTHORITY, say) straight to standard error; the layer's one line says
// what matters. Standard error is pointed at /dev/null while a driver
// starts, and given back afterwards.
class QuietStandardError {
  public:
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_;
};

struct Candidate {
    Driver driver;
    const char* name;  // SDL's name for the driver
    const char* variable;
};

}  // namespace

// SDL 2.26 starts libdbus on initialisation and, by design, never shuts it
// down, so a build with the leak checker would report libdbus's own
// allocations at every exit, and list the suppression on standard error
// when it is used. The checker looks these functions up by name; other
// builds never call them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

std::unique_ptr<VideoSession> VideoSession::open(std::string& error) {
    std::vector<Candidate> candidates;
    if (isSet("WAYLAND_DISPLAY"))
        candidates.push_back({Driver::Wayland, "wayland", "WAYLAND_DISPLAY"});
    if (isSet("DISPLAY")) candidates.push_back({Driver::X11, "x11", "DISPLAY"});
    if (candidates.empty()) {
        error = "no display reachable (DISPLAY is not set)";
        return nullptr;
    }
    setHints();
    std::string reasons;
    const auto refused = [&](const std::string& reason) {
        if (!reasons.empty()) reasons += "; ";
        reasons += reason;
    };
    for (const Candidate& candidate : candidates) {
        const std::string named =
            std::string(candidate.variable) + "=" + std::getenv(candidate.variable);
        if (candidate.driver == Driver::Wayland) {
            // SDL would crash on some compositors it cannot use; those are
            // turned away here with the reason.
            const CompositorFitness fitness = probeWaylandCompositor();
            if (!fitness.reachable) {
                refused("cannot open " + named);
                continue;
            }
            if (!fitness.unfit.empty()) {
                refused(named + ": " + fitness.unfit);
                continue;
            }
            keepSoftwareRenderingOnOneThread();
        }
        if (candidate.driver == Driver::X11) {
            std::string silence;
            {
                const QuietStandardError quiet;
                silence = probeX11Server();
            }
            if (!silence.empty()) {
                refused(named + " " + silence);
                continue;
            }
        }
        // The override beats SDL_VIDEODRIVER from the environment too: a
        // driver that draws nowhere must never be taken for a display.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, candidate.name, SDL_HINT_OVERRIDE);
        if (candidate.driver == Driver::X11) tolerateEventsSentToGoneWindows();
        int started;
        {
            const QuietStandardError quiet;
            started = SDL_InitSubSystem(SDL_INIT_VIDEO);
        }
        if (started == 0) {
            const char* chosen = SDL_GetCurrentVideoDriver();
            if (chosen && std::string(chosen) == candidate.name) {
                chooseSurfaceFor(candidate.driver);
                // SDL starts text input on every window, routing keys through
                // an input method; the layer makes its characters from key
                // messages itself (TranslateMessage).
                SDL_StopTextInput();
                return std::unique_ptr<VideoSession>(new VideoSession(candidate.driver));
            }
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        refused("cannot open " + named);
    }
    SDL_Quit();
    error = std::string(x11ServerSilent() ? "no display answers (" : "no display reachable (") +
            reasons + ")";
    return nullptr;
}

VideoSession::~VideoSession() {
    if (abandoned_) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

}  // namespace platform::sdl2
