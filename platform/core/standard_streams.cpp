/*
 * Fills closed descriptors among 0 to 2 with /dev/null, and reads descriptor numbers out of paths
 * by their text alone, without checking that the descriptor is open.
 */
#include "core/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace platform {

void openClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is the closed one.
        const int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

int namedDescriptor(std::string_view path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!path.starts_with(folder)) continue;
        const std::string_view digits = path.substr(folder.size());
        int fd = -1;
        const auto [end, failed] =
            std::from_chars(digits.data(), digits.data() + digits.size(), fd);
        // The rest of the path must be a number and nothing else: /dev/fd/3 gives 3, while
        // /dev/fd/, /dev/fd/3x and /dev/fd/-1 give -1.
        if (failed == std::errc{} && end == digits.data() + digits.size() && !digits.empty() &&
            fd >= 0)
            return fd;
    }
    return -1;
}

}  // namespace platform
