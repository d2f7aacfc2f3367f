#include "startup/choose_backend.h"

#include "headless/headless_backend.h"

namespace platform {

std::unique_ptr<Backend> chooseBackend(const Settings& settings, std::string& error) {
    // A scripted session runs on a virtual clock: what it does depends only
    // on the script, never on how fast the machine is.
    const bool virtualClock = settings.script.has_value();
    if (settings.backend == Settings::BackendChoice::Window) {
        error = "PLATFORM_BACKEND: the window backend is not part of this build";
        return nullptr;
    }
    return createHeadlessBackend(virtualClock);
}

}  // namespace platform
