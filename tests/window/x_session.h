// Processes for the window tests: an X server of the test's own (Xvfb on
// a display number it picks itself, optionally with evilwm as the window
// manager), a program under test shown on it, and the X command-line tools
// (xdotool, xprop, xwd) that look at and act on its window from outside,
// as a user's desktop would.
//
// Every process is killed and reaped when its object goes, so a failing
// test leaves nothing running. Every wait has a limit, so a program that
// hangs fails its test instead of stopping the run; the limits are far
// above what any step takes and say nothing about speed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "png_image.h"

namespace window_test {

using namespace std::chrono_literals;

// A limit for anything the tests wait for.
constexpr std::chrono::milliseconds kPatience = 20s;

bool xvfbInstalled();

// Polls `condition` until it holds or `limit` has passed.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = kPatience);

// A started process.
class Child {
  public:
    // `argv[0]` is looked up on PATH. Standard output and error go to
    // `output`; `keepFd`, when not -1, stays open in the child.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
          const std::filesystem::path& output, int keepFd = -1);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // The exit code (128 + the signal for a killed process), or nothing if
    // the process is still running after `limit`.
    std::optional<int> waitFor(std::chrono::milliseconds limit = kPatience);
    void kill();

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The test's environment without any PLATFORM_ setting or display, plus
// `extra` ("NAME=value").
std::vector<std::string> cleanEnvironment(const std::vector<std::string>& extra);

class XServer {
  public:
    enum class Manager { None, Evilwm, Openbox };
    // With `authority`, a file of xauth's, the server lets in only clients
    // that show one of its cookies. `options` go to Xvfb as they are
    // ("-extension", "MIT-SHM" turns shared memory off, say).
    XServer(Manager manager, const std::filesystem::path& dir,
            const std::filesystem::path& authority = {},
            const std::vector<std::string>& options = {});
    ~XServer();

    // ":N"; empty when the server did not start.
    const std::string& display() const { return display_; }
    // Ends the server at once, as a crash or a logout would.
    void kill();
    // Starts `manager` (evilwm or openbox) on the running server and
    // returns at once, as a session starting its window manager beside the
    // first programs does; stopManager ends it. `dir` gets its log.
    void startManager(Manager manager, const std::filesystem::path& dir);
    void stopManager();
    pid_t serverPid() const { return server_ ? server_->pid() : -1; }

  private:
    std::string display_;
    std::unique_ptr<Child> server_;
    std::unique_ptr<Child> manager_;
};

struct ToolRun {
    int exitCode = -1;
    std::string output;  // standard output, byte for byte
};

// Runs an X tool on `server`'s display, killed if it takes too long, with
// `extra` ("NAME=value", a locale say) added to its environment.
ToolRun runTool(const XServer& server, const std::vector<std::string>& argv,
                const std::vector<std::string>& extra = {});

// One of the programs, started with PLATFORM_BACKEND=window (unless the
// settings say otherwise) and its trace in `dir`.
class ProgramInWindow {
  public:
    ProgramInWindow(const std::string& program, std::map<std::string, std::string> settings,
                    const XServer& server, const std::filesystem::path& dir);
    // On another display: `display` is what the program's environment has
    // for it ("WAYLAND_DISPLAY=...", ...). waitForWindow is for X only.
    ProgramInWindow(const std::string& program, std::map<std::string, std::string> settings,
                    const std::vector<std::string>& display, const std::filesystem::path& dir);

    pid_t pid() const { return child_.pid(); }
    // The program's window once it is on screen (its X id in decimal), or
    // empty if it never shows.
    std::string waitForWindow();
    // The exit code once the program has ended, or nothing if it is still
    // running after the limit.
    std::optional<int> waitForExit() { return child_.waitFor(); }

    std::vector<std::string> trace() const;
    std::string errorOutput() const;

  private:
    const XServer* server_;
    std::filesystem::path tracePath_;
    std::filesystem::path errorPath_;
    Child child_;
};

// Pictures are the end-to-end tests' own (png_image.h).
using testing_support::Image;
using testing_support::readPng;
using testing_support::writePng;

// What xwd gives for `window` on `server` ("-root" for the whole screen);
// empty if it fails.
Image screenshot(const XServer& server, const std::string& window);
// Where `part` is found within `whole`, pixel for pixel: its top-left
// corner, or nothing.
struct Place {
    int x = 0;
    int y = 0;
};
std::optional<Place> find(const Image& whole, const Image& part);
// "same", or where and how two pictures differ.
std::string difference(const Image& actual, const Image& expected);
// Each pixel `zoom` times as wide and high.
Image zoomed(const Image& image, int zoom);
// The part of `image` from `corner`, `width` x `height` (less where it
// runs off the image).
Image cropped(const Image& image, Place corner, int width, int height);

}  // namespace window_test
