// Which backend a run gets: the one PLATFORM_BACKEND names, or by default
// the desktop window where a display is reachable and headless elsewhere.
#pragma once

#include <memory>
#include <string>

#include "backend/backend.h"
#include "process/settings.h"

namespace platform {

// Null, with `error` one line, when the backend asked for cannot start.
// `headless` says which was chosen.
std::unique_ptr<Backend> chooseBackend(const Settings& settings, std::string& error,
                                       bool& headless);

}  // namespace platform
