#include "process/browser_limits.h"

#include "web/web_backend.h"

namespace platform {
namespace {

enum class Where { Browser, Page, Node };

struct BrowserLimit {
    const char* setting;
    Where where;
    bool (*asks)(const Settings&);
    const char* why;
};

using Choice = Settings::BackendChoice;

// The first that a run asks for is the one reported.
constexpr BrowserLimit kBrowserLimits[] = {
    // giflib is not in the browser build, and a page has no file to grow
    // frame by frame.
    {"PLATFORM_RECORD", Where::Browser, [](const Settings& s) { return !s.recordPath.empty(); },
     "recordings are not made in the browser (record with the native build)"},
    // A page's files stay in its memory. Headless in a page, a folder of
    // frames is as unread as a fingerprint file, and it is let be.
    {"PLATFORM_CAPTURE", Where::Page,
     [](const Settings& s) { return !s.captureDir.empty() && s.backend != Choice::Headless; },
     "a folder of frames cannot be written from a page; a capture step offers its PNG as a "
     "download"},
    // Without a script a headless run sleeps on the real clock, and would
    // keep the page busy while it does.
    {"PLATFORM_BACKEND", Where::Page,
     [](const Settings& s) { return s.backend == Choice::Headless && !s.script; },
     "headless: in a page only with a PLATFORM_SCRIPT"},
    {"PLATFORM_BACKEND", Where::Node, [](const Settings& s) { return s.backend == Choice::Window; },
     "window: no page to show the window in"},
};

}  // namespace

bool withinBrowserLimits(const Settings& settings, std::string& error) {
    const Where here = inWebPage() ? Where::Page : Where::Node;
    for (const BrowserLimit& limit : kBrowserLimits) {
        if ((limit.where == Where::Browser || limit.where == here) && limit.asks(settings)) {
            error = std::string(limit.setting) + ": " + limit.why;
            return false;
        }
    }
    return true;
}

}  // namespace platform
