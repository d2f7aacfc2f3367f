// Copying the prefix, starting the program and finding its window.
#include "wine_session.h"

#include <fstream>
#include <sstream>

namespace wine_test {
namespace {

using window_test::Child;
using window_test::cleanEnvironment;

// Wine finds its server through WINEPREFIX, so starting a program and later stopping its server
// must pass the same path here. An empty `display` adds no DISPLAY entry, which suits `wineserver
// -k`, as it opens no window.
std::vector<std::string> wineEnvironment(const std::filesystem::path& prefix,
                                         const std::string& display) {
    std::vector<std::string> extra{"WINEPREFIX=" + prefix.string(), "WINEARCH=win32",
                                   "WINEDEBUG=-all"};
    if (!display.empty()) extra.push_back("DISPLAY=" + display);
    return cleanEnvironment(extra);
}

// xdotool matches names as extended regular expressions.
std::string exactly(const std::string& text) {
    // The anchors rule out partial matches, and the escapes make punctuation literal: `a.b (1)`
    // becomes `^a\.b \(1\)$`. Going byte by byte is fine for UTF-8, since every escaped character
    // is ASCII.
    std::string pattern = "^";
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

}  // namespace

std::filesystem::path windowsProgramsDir() {
    return WINDOWS_PROGRAMS_DIR;
}

WinePrefix::WinePrefix(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const fs::path made = WINE_PREFIX_TEMPLATE;
    if (!fs::exists(made / "system.reg")) {
        problem_ = "no Wine prefix at " + made.string() + " (the suite's set-up makes it)";
        return;
    }
    // Wine never writes into the files of the prefix's Windows folder, so
    // hard links serve; the registry files it rewrites are real copies.
    const fs::path copy = dir / "prefix";
    std::error_code failed;
    // A hard link cannot be made over an existing name, so anything left at `prefix` has to go
    // first.
    fs::remove_all(copy, failed);
    // Hard links need `dir` on the same file system as the template. Symlinks are copied as links
    // because Wine's drive links can point outside the prefix, even at `/`.
    fs::copy(made, copy,
             fs::copy_options::recursive | fs::copy_options::create_hard_links |
                 fs::copy_options::copy_symlinks,
             failed);
    for (const auto& entry : fs::directory_iterator(made, failed)) {
        if (entry.path().extension() != ".reg") continue;
        // The name is still a hard link to the template's file, so it is unlinked before a
        // separate file is made.
        fs::remove(copy / entry.path().filename(), failed);
        fs::copy_file(entry.path(), copy / entry.path().filename(), failed);
    }
    if (failed) {
        problem_ = "cannot copy the Wine prefix: " + failed.message();
        return;
    }
    path_ = copy;
}

WinePrefix::~WinePrefix() {
    if (path_.empty()) return;
    // The log sits beside the prefix, so it survives the removal below, which waits for this
    // command first.
    Child stop({"wineserver", "-k"}, wineEnvironment(path_, ""), path_.parent_path() / "stop.log");
    stop.waitFor();
    // The copy shares its files with the prefix the set-up made, which
    // would otherwise outlive the run through it.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// `outputPath_` is declared before `child_`, so it is ready when the child takes it. Only a
// reference to `server` is kept, so it must outlive this object.
ProgramUnderWine::ProgramUnderWine(const std::string& program, const WinePrefix& prefix,
                                   const window_test::XServer& server,
                                   const std::filesystem::path& dir)
    : server_(server),
      outputPath_(dir / "wine.log"),
      child_({"wine", (windowsProgramsDir() / (program + ".exe")).string()},
             wineEnvironment(prefix.path(), server.display()), outputPath_) {}

std::vector<std::string> ProgramUnderWine::windowsNamed(const std::string& caption) const {
    const auto found = window_test::runTool(
        server_, {"xdotool", "search", "--onlyvisible", "--name", exactly(caption)});
    std::vector<std::string> windows;
    std::istringstream ids(found.output);
    // Ids are split on whitespace; no output gives an empty list.
    for (std::string id; ids >> id;) windows.push_back(id);
    return windows;
}

std::string ProgramUnderWine::waitForWindow(const std::string& caption) const {
    std::vector<std::string> windows;
    // Each poll replaces `windows`, so the result comes from the last search; with several matches
    // the first listed wins.
    window_test::eventually([&] {
        windows = windowsNamed(caption);
        return !windows.empty();
    });
    return windows.empty() ? std::string() : windows.front();
}

std::string ProgramUnderWine::output() const {
    // If the log cannot be opened, the result is an empty string.
    std::ifstream in(outputPath_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace wine_test
