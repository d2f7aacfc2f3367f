// display_probe: whether a program started now would get a desktop window,
// decided exactly as the programs decide it, for ./run.
//
// It opens the window backend's video session, as a program does at start-
// up, and prints one line: the display that answered (DISPLAY=:0 or
// WAYLAND_DISPLAY=wayland-0) with exit code 0, or why none did ("no
// display reachable (cannot open DISPLAY=:99)") with exit code 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sdl2/sdl2_video.h"

int main() {
    std::string error;
    const auto session = platform::sdl2::VideoSession::open(error);
    if (!session) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    const char* variable =
        session->driver() == platform::sdl2::Driver::Wayland ? "WAYLAND_DISPLAY" : "DISPLAY";
    const char* value = std::getenv(variable);
    std::printf("%s=%s\n", variable, value ? value : "");
    return 0;
}
