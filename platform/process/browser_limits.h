// What the browser build cannot do, in one place: the settings refused in
// a page, under Node, or in both. They are checked as the settings are read
// (readSettings), before any of them is applied, so a refused run has
// opened no trace, made no folder and written no file. Browser build only.
#pragma once

#include <string>

#include "process/settings.h"

namespace platform {

// False, with `error` one line that names the setting, when this run asks
// for something the browser build cannot do where it runs.
bool withinBrowserLimits(const Settings& settings, std::string& error);

}  // namespace platform
