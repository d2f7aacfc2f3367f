// Starting weston for a test, and waiting until it takes clients.
#include "wayland_session.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace window_test {
namespace {

constexpr const char* kSocket = "wayland-test";

bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

bool westonInstalled() {
    return onPath("weston");
}

Weston::Weston(Backend backend, const std::filesystem::path& dir) : logPath_(dir / "weston.log") {
    // A socket's path has room for about a hundred bytes, less than a
    // test's folder may take, so the runtime folder is a short one of its
    // own. mkdtemp makes it for its owner alone, as Wayland libraries ask.
    std::string runtime = "/tmp/wayland-test-XXXXXX";
    if (!mkdtemp(runtime.data())) return;
    runtimeDir_ = runtime;
    const auto config = dir / "weston.ini";
    std::ofstream(config) << "[core]\nidle-time=0\n"
                             "[shell]\nbackground-color=0xff204060\npanel-position=none\n"
                             "locking=false\nanimation=none\nstartup-animation=none\n"
                             "close-animation=none\nfocus-animation=none\n";
    std::vector<std::string> command{
        "weston",        "--socket=" + std::string(kSocket), "--config=" + config.string(),
        "--idle-time=0", "--log=" + logPath_.string(),       "--logger-scopes=log,proto"};
    std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtimeDir_.string()};
    if (backend == Backend::NestedInX) {
        xserver_ = std::make_unique<XServer>(XServer::Manager::None, dir);
        if (xserver_->display().empty()) return;
        // Weston draws its pointer into its output, where the X pointer last
        // was inside its window. Moved out beyond the output before weston
        // starts, the pointer stays in the output's top-left corner, above
        // any window's frame (which is always below its title bar).
        runTool(*xserver_, {"xdotool", "mousemove", std::to_string(kWidth + 100),
                            std::to_string(kHeight + 100)});
        command.insert(command.end(), {"--backend=x11-backend.so", "--use-pixman",
                                       "--width=" + std::to_string(kWidth),
                                       "--height=" + std::to_string(kHeight)});
        environment.push_back("DISPLAY=" + xserver_->display());
    } else {
        command.push_back("--backend=headless-backend.so");
    }
    weston_ = std::make_unique<Child>(command, cleanEnvironment(environment), dir / "weston.out");
    // The socket is there once weston listens; nested, its output window
    // shows once it draws.
    started_ = eventually([&] { return std::filesystem::exists(runtimeDir_ / kSocket); });
    if (started_ && xserver_) {
        started_ = eventually([&] {
            const ToolRun found = runTool(*xserver_, {"xdotool", "search", "--onlyvisible",
                                                      "--class", "^Weston Compositor$"});
            outputWindow_ = found.output.substr(0, found.output.find('\n'));
            return !outputWindow_.empty();
        });
    }
}

Weston::~Weston() {
    // Weston goes first: without its X server it would only complain.
    weston_.reset();
    xserver_.reset();
    std::error_code ignored;
    if (!runtimeDir_.empty()) std::filesystem::remove_all(runtimeDir_, ignored);
}

std::vector<std::string> Weston::clientEnvironment() const {
    std::vector<std::string> environment{std::string("WAYLAND_DISPLAY=") + kSocket,
                                         "XDG_RUNTIME_DIR=" + runtimeDir_.string()};
#if PROGRAMS_SANITIZED
    // On Wayland SDL 2.26, libdecor's plugin, fontconfig and Mesa leave
    // allocations behind at exit, some in libraries already unloaded by
    // then, so the leak checker cannot tell them from the layer's. The
    // layer's own code is the same on X11, where the check stays on.
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    return environment;
}

bool Weston::movePointer(int x, int y) {
    if (!xserver_) return false;
    const auto moveTo = [&](int toX, int toY) {
        return runTool(*xserver_, {"xdotool", "mousemove", "--window", outputWindow_,
                                   std::to_string(toX), std::to_string(toY)})
                   .exitCode == 0;
    };
    // The X11 backend moves weston's pointer by how far the X pointer moved
    // since the last event in its window, from the output's corner where
    // the pointer starts; the first event after the X pointer comes into
    // the window only says where it was. So it comes in at that corner.
    if (!pointerInside_) {
        if (!moveTo(0, 0)) return false;
        pointerInside_ = true;
    }
    return moveTo(x, y);
}

std::string Weston::log() const {
    std::ifstream in(logPath_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace window_test
