/*
 * Keeps the code of the first error that ends the run, -1 until there is one, and whether to leave
 * with _exit, which skips destructors and atexit handlers.
 */
#include "core/immediate_exit.h"

#include <unistd.h>

#include <cstdlib>

#include "core/process_exit.h"

namespace platform {
namespace {

int firstCode = -1;
bool atOnce = false;

}  // namespace

bool endingOnError() {
    return firstCode >= 0;
}

int endOnError(int code) {
    if (firstCode < 0) firstCode = code;
    return firstCode;
}

void exitWithErrorAtOnce(int code, std::string_view line) {
    atOnce = true;
    exitWithError(code, line);
}

void leaveProcess(int code) {
    if (atOnce) _exit(code);
    std::exit(code);
}

}  // namespace platform
