// Opens SDL's video subsystem on the first display driver that can be
// reached, with the hints every window of the backend relies on.
#include "sdl2/sdl2_video.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "sdl2/x11_connection.h"

namespace platform::sdl2 {
namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

void setHints() {
    // With acceleration SDL draws the window surface through software
    // OpenGL: some thirty threads and a hundred megabytes, and the X window
    // recreated after creation. Plain shared-memory images are what a 2D
    // framebuffer needs.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    const char* driver;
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
    if (isSet("WAYLAND_DISPLAY")) candidates.push_back({"wayland", "WAYLAND_DISPLAY"});
    if (isSet("DISPLAY")) candidates.push_back({"x11", "DISPLAY"});
    if (candidates.empty()) {
        error = "no display reachable (DISPLAY is not set)";
        return nullptr;
    }
    setHints();
    std::string reasons;
    for (const Candidate& candidate : candidates) {
        // The override beats SDL_VIDEODRIVER from the environment too: a
        // driver that draws nowhere must never be taken for a display.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, candidate.driver, SDL_HINT_OVERRIDE);
        if (std::string(candidate.driver) == "x11") tolerateEventsSentToGoneWindows();
        int started;
        {
            const QuietStandardError quiet;
            started = SDL_InitSubSystem(SDL_INIT_VIDEO);
        }
        if (started == 0) {
            const char* chosen = SDL_GetCurrentVideoDriver();
            if (chosen && std::string(chosen) == candidate.driver) {
                // SDL starts text input on every window, routing keys through
                // an input method; the layer makes its characters from key
                // messages itself (TranslateMessage).
                SDL_StopTextInput();
                return std::unique_ptr<VideoSession>(new VideoSession(candidate.driver));
            }
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        if (!reasons.empty()) reasons += "; ";
        reasons += std::string("cannot open ") + candidate.variable + "=" +
                   std::getenv(candidate.variable);
    }
    SDL_Quit();
    error = "no display reachable (" + reasons + ")";
    return nullptr;
}

VideoSession::~VideoSession() {
    if (abandoned_) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

}  // namespace platform::sdl2
