#include "sdl2/x11/x11_probe.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace platform::sdl2 {
namespace {

// As long as a Wayland compositor is given to answer.
constexpr std::chrono::milliseconds kAnswerLimit{5000};

bool silent = false;

struct Attempt {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

// The number of a local display (":0", ":1.0", "unix:12"); nothing for one
// on another host or named by a path, which only Xlib opens.
std::optional<int> localDisplayNumber(std::string_view display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return std::nullopt;
    std::string_view number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.size() > 6 ||
        number.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::atoi(std::string(number).c_str());
}

// A connection to the local display's socket, as Xlib makes it on Linux:
// the abstract name first, then the file. -1 when neither takes it.
int connectLocal(int number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (const bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t start = abstract ? 1 : 0;
        std::memcpy(address.sun_path + start, path.data(), path.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + path.size());
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return fd;
        close(fd);
    }
    return -1;
}

enum class Reply { Closed, Silent, NotX, X };

// Whether the first bytes can start a reply to a connection request: a
// status (refused, accepted, or more authentication wanted) and, for the
// first two, protocol version 11 in the byte order asked for.
bool startsXReply(const std::array<unsigned char, 8>& bytes, std::size_t got) {
    if (got >= 1 && bytes[0] > 2) return false;
    if (got >= 4 && bytes[0] != 2 && (bytes[2] != 11 || bytes[3] != 0)) return false;
    return true;
}

// Asks for a connection with no authorization (a server that wants one
// still answers, refusing) and reads the first 8 bytes of the reply. A
// peer that answered at once and closed has refused the request by then,
// but what it said is still there to read.
Reply firstReply(int fd) {
    // Byte order 'l' (least significant first), protocol 11.0, no
    // authorization protocol name or data.
    const unsigned char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    [[maybe_unused]] const ssize_t sent = send(fd, request, sizeof request, MSG_NOSIGNAL);
    std::array<unsigned char, 8> bytes{};
    std::size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    while (got < bytes.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return got == 0 ? Reply::Silent : Reply::NotX;
        const ssize_t n = ready < 0 ? -1 : recv(fd, bytes.data() + got, bytes.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return got == 0 ? Reply::Closed : Reply::NotX;
        got += static_cast<std::size_t>(n);
        if (!startsXReply(bytes, got)) return Reply::NotX;
    }
    return Reply::X;
}

std::string foundSilent() {
    silent = true;
    return "did not answer within " + std::to_string(kAnswerLimit.count() / 1000) + " s";
}

}  // namespace

std::string probeX11Server() {
    const char* display = std::getenv("DISPLAY");
    if (const std::optional<int> number = localDisplayNumber(display ? display : "")) {
        if (const int fd = connectLocal(*number); fd >= 0) {
            const Reply reply = firstReply(fd);
            close(fd);
            if (reply == Reply::NotX) return "answers, but not in the X protocol";
            if (reply == Reply::Silent) return foundSilent();
        }
    }
    // Shared with the thread, which may outlive this call.
    auto attempt = std::make_shared<Attempt>();
    std::thread([attempt] {
        if (Display* display = XOpenDisplay(nullptr)) XCloseDisplay(display);
        const std::lock_guard lock(attempt->mutex);
        attempt->done = true;
        attempt->finished.notify_all();
    }).detach();
    std::unique_lock lock(attempt->mutex);
    if (attempt->finished.wait_for(lock, kAnswerLimit, [&] { return attempt->done; })) return {};
    return foundSilent();
}

bool x11ServerSilent() {
    return silent;
}

}  // namespace platform::sdl2
