#include "core/process_exit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/trace.h"
#include "gdi32/gdi_objects.h"

namespace platform {

void finishTrace(int code) {
    // The count of drawing objects left shows a leak.
    trace::comment("exit " + std::to_string(code) + ", " + std::to_string(gdi::liveObjectCount()) +
                   " GDI objects left");
    trace::close();
}

void exitWithError(int code, std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    finishTrace(code);
    std::exit(code);
}

}  // namespace platform
