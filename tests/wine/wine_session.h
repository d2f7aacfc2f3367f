// A Windows program of ours running under Wine on a test's own X server:
// a fresh Wine prefix for it, the program started in it, and everything
// stopped when the objects go, so a failing case leaves no Wine process
// behind.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "x_session.h"

namespace wine_test {

// The folder with gridspin.exe and the others, as the windows preset
// builds them.
std::filesystem::path windowsProgramsDir();

// A Wine prefix of the case's own, copied from the one the suite's set-up
// made. Its Wine server is shut down and the copy removed when the object
// goes.
class WinePrefix {
  public:
    explicit WinePrefix(const std::filesystem::path& dir);
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // Empty when the copy failed; `problem()` says why.
    const std::filesystem::path& path() const { return path_; }
    const std::string& problem() const { return problem_; }

  private:
    std::filesystem::path path_;
    std::string problem_;
};

// `wine PROGRAM.exe` in `prefix` on `server`'s display.
class ProgramUnderWine {
  public:
    ProgramUnderWine(const std::string& program, const WinePrefix& prefix,
                     const window_test::XServer& server, const std::filesystem::path& dir);

    // A window whose name is exactly `caption` (UTF-8), in decimal, once it
    // is on screen; empty if none shows within the limit.
    std::string waitForWindow(const std::string& caption) const;
    // The visible windows whose name is exactly `caption`.
    std::vector<std::string> windowsNamed(const std::string& caption) const;
    std::optional<int> waitForExit() { return child_.waitFor(); }
    std::string output() const;

  private:
    const window_test::XServer& server_;
    std::filesystem::path outputPath_;
    window_test::Child child_;
};

}  // namespace wine_test
