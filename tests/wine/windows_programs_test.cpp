// The Windows build of the programs: what the executables are, and
// how they run under Wine, an implementation of user32 and gdi32 written
// apart from ours. Each case has an X server of its own (with evilwm, which
// sends the close request) and a Wine prefix of its own.
//
// Wine's frame metrics give another client area than 800 x 600 less our
// frame, and its timer runs on the real clock, so a screenshot is compared
// with the headless frames of the same client size over the first few
// hundred ticks. The grid programs must draw one of those frames exactly.
// The clover's pen widening and curve flattening are each implementation's
// own, so there the closest frame may differ, but only at the rim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "exercises.h"
#include "pe_file.h"
#include "program_run.h"
#include "programs_table.h"
#include "test_dir.h"
#include "wine_session.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using window_test::Image;
using window_test::XServer;
using wine_test::ProgramUnderWine;
using wine_test::WinePrefix;

struct WindowsProgram {
    std::string program;
    std::string caption;  // UTF-8
    bool exact;           // whether every pixel must equal a headless frame
};

void PrintTo(const WindowsProgram& program, std::ostream* out) {
    *out << program.program;
}

// Every exercise; the grids are drawn with lines alone, which must come out
// exactly as ours.
const std::vector<WindowsProgram> kPrograms = [] {
    std::vector<WindowsProgram> programs;
    for (const exercises::Exercise& exercise : exercises::kExercises)
        programs.push_back(
            {std::string(exercise.name), std::string(exercise.caption), exercise.scene == "grid"});
    return programs;
}();

std::string programName(const ::testing::TestParamInfo<WindowsProgram>& info) {
    return info.param.program;
}

std::filesystem::path executable(const WindowsProgram& program) {
    return wine_test::windowsProgramsDir() / (program.program + ".exe");
}

// ---------------------------------------------------------------------------
// The executables

class WindowsExecutable : public ::testing::TestWithParam<WindowsProgram> {};

INSTANTIATE_TEST_SUITE_P(Built, WindowsExecutable, ::testing::ValuesIn(kPrograms), programName);

TEST_P(WindowsExecutable, IsA32BitGuiProgramThatNeedsOnlyTheSystemsDlls) {
    const auto file = executable(GetParam());
    ASSERT_TRUE(std::filesystem::exists(file))
        << file << " is missing: cmake --preset windows && cmake --build --preset windows";
    const auto pe = wine_test::readPeFile(file);
    ASSERT_TRUE(pe.has_value()) << file << " is not a PE image";
    EXPECT_EQ(pe->machine, 0x014C) << "not for i386";
    EXPECT_EQ(pe->magic, 0x010B) << "not PE32";
    EXPECT_EQ(pe->subsystem, 2) << "not a Windows GUI program";

    // The system's own DLLs, and the C runtime of either generation.
    std::set<std::string> imports;
    for (std::string name : pe->imports) {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        if (name.starts_with("API-MS-WIN-CRT-")) name = "UCRT";
        imports.insert(name);
    }
    const std::set<std::string> allowed{"USER32.DLL", "GDI32.DLL",    "KERNEL32.DLL",
                                        "MSVCRT.DLL", "UCRTBASE.DLL", "UCRT"};
    for (const auto& name : imports) EXPECT_TRUE(allowed.count(name)) << "imports " << name;
    EXPECT_TRUE(imports.count("USER32.DLL") && imports.count("GDI32.DLL"));

    // An icon for Explorer and a version block; nothing the program uses.
    const std::set<std::uint32_t> types(pe->resourceTypes.begin(), pe->resourceTypes.end());
    EXPECT_TRUE(types.count(3)) << "no icon";
    EXPECT_TRUE(types.count(14)) << "no icon group";
    ASSERT_TRUE(types.count(16)) << "no version block";
    const std::string program = GetParam().program;
    const struct {
        const char* key;
        std::string value;
    } values[] = {
        {"ProductName", "Transformation exercises"},
        {"ProductVersion", PROJECT_VERSION},
        {"OriginalFilename", program + ".exe"},
        {"InternalName", program},
    };
    for (const auto& [key, value] : values)
        EXPECT_EQ(wine_test::versionValue(pe->versionResource, key), value) << key;
    EXPECT_TRUE(wine_test::versionValue(pe->versionResource, "FileDescription").has_value());
}

// The download holds the programs, README.txt and the licence, and nothing
// else.
TEST(WindowsDownload, HoldsTheProgramsAReadmeAndTheLicence) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(wine_test::windowsProgramsDir()))
        files.insert(entry.path().filename().string());
    std::set<std::string> expected{"README.txt", "LICENSE.txt"};
    for (const WindowsProgram& program : kPrograms) expected.insert(program.program + ".exe");
    EXPECT_EQ(files, expected);
    const std::string readme =
        testing_support::fileContents(wine_test::windowsProgramsDir() / "README.txt");
    for (const WindowsProgram& program : kPrograms) {
        EXPECT_NE(readme.find(program.program + ".exe"), std::string::npos);
        EXPECT_NE(readme.find(program.caption), std::string::npos) << program.caption;
    }
    EXPECT_NE(testing_support::fileContents(wine_test::windowsProgramsDir() / "LICENSE.txt")
                  .find("MIT License"),
              std::string::npos);
}

// README.txt reads well in Notepad: CRLF after every line, the programs'
// list as well as the rest, none wider than 78 columns, and it says what to
// click when Windows warns of an unsigned program.
TEST(WindowsDownload, TheReadmeHasCrlfLinesOfAtMost78Columns) {
    const std::string readme =
        testing_support::fileContents(wine_test::windowsProgramsDir() / "README.txt");
    ASSERT_FALSE(readme.empty());
    EXPECT_TRUE(readme.ends_with("\r\n"));
    int number = 0;
    for (std::size_t start = 0; start < readme.size();) {
        ++number;
        const std::size_t end = readme.find('\n', start);
        const std::string line =
            readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? readme.size() : end + 1;
        SCOPED_TRACE("line " + std::to_string(number) + ": " + line);
        EXPECT_TRUE(end != std::string::npos && line.ends_with('\r')) << "no CRLF";
        const std::string text = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
        EXPECT_EQ(text.find('\r'), std::string::npos) << "a CR inside the line";
        // Columns are characters: UTF-8's continuation bytes take none.
        const auto columns =
            std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
        EXPECT_LE(columns, 78);
    }
    for (const char* words : {"\"Windows protected your PC\"", "\"More info\"", "\"Run anyway\"",
                              "Linux version", "web browser"})
        EXPECT_NE(readme.find(words), std::string::npos) << words;
}

// ---------------------------------------------------------------------------
// Under Wine

// The headless frames of a program at one client size, read as they are
// needed: a few hundred of them would not fit in memory comfortably.
class HeadlessFrames {
  public:
    static constexpr int kTicks = 400;

    HeadlessFrames(const std::string& program, int width, int height,
                   const std::filesystem::path& dir)
        : folder_(dir / "headless") {
        const auto run = testing_support::runProgram(
            program,
            {{"PLATFORM_BACKEND", "headless"},
             {"PLATFORM_CLIENT", std::to_string(width) + "x" + std::to_string(height)},
             {"PLATFORM_SCRIPT", "ticks " + std::to_string(kTicks)},
             {"PLATFORM_CAPTURE", folder_.string()},
             {"PLATFORM_TRACE", ""}},
            dir);
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
        while (std::filesystem::exists(file(count_ + 1))) ++count_;
    }

    int count() const { return count_; }
    // Frame 1 is the first paint.
    Image frame(int number) const { return window_test::readPng(file(number)); }

  private:
    std::filesystem::path file(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", number);
        return folder_ / name;
    }

    std::filesystem::path folder_;
    int count_ = 0;
};

constexpr std::uint32_t kBackground = testing_support::kCloverspin.background;
constexpr std::uint32_t kRim = testing_support::kCloverspin.rim;
constexpr std::uint32_t kLeaf = testing_support::kCloverspin.fill;

// Whether a pixel of `image` within `reach` of (x, y) has `colour`.
bool near(const Image& image, int x, int y, int reach, std::uint32_t colour) {
    for (int v = std::max(0, y - reach); v <= std::min(image.height - 1, y + reach); ++v)
        for (int u = std::max(0, x - reach); u <= std::min(image.width - 1, x + reach); ++u)
            if (image.pixels[static_cast<std::size_t>(v) * image.width + u] == colour) return true;
    return false;
}

// How a screenshot compares with the headless frames.
struct Match {
    int frame = 0;        // the closest frame, 0 for none
    long differing = 0;   // pixels that differ from it
    std::string problem;  // empty when the screenshot passes
    Image shot;
};

Match exactMatch(const Image& shot, const HeadlessFrames& frames) {
    for (int number = 1; number <= frames.count(); ++number)
        if (frames.frame(number) == shot) return {number, 0, "", {}};
    return {0, 0, "equals none of the " + std::to_string(frames.count()) + " headless frames", {}};
}

// The clover: the closest frame, where the screenshot has the scene's three
// colours and no other, and every pixel that differs lies within two
// pixels of that frame's rim.
Match cloverMatch(const Image& shot, const HeadlessFrames& frames) {
    Match best{0, static_cast<long>(shot.pixels.size()) + 1, "", {}};
    Image closest;
    for (int number = 1; number <= frames.count(); ++number) {
        Image frame = frames.frame(number);
        if (frame.width != shot.width || frame.height != shot.height) continue;
        long differing = 0;
        for (std::size_t i = 0; i < shot.pixels.size(); ++i)
            differing += shot.pixels[i] != frame.pixels[i];
        if (differing < best.differing) {
            best = {number, differing, "", {}};
            closest = std::move(frame);
        }
    }
    if (best.frame == 0) return {0, 0, "no headless frame of the screenshot's size", {}};
    const std::set<std::uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
    if (colours != std::set<std::uint32_t>{kBackground, kRim, kLeaf})
        best.problem = "has " + std::to_string(colours.size()) + " colours, not the scene's three";
    for (int y = 0; y < shot.height && best.problem.empty(); ++y)
        for (int x = 0; x < shot.width && best.problem.empty(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * shot.width + x;
            if (shot.pixels[i] != closest.pixels[i] && !near(closest, x, y, 2, kRim))
                best.problem = "differs from frame " + std::to_string(best.frame) + " at (" +
                               std::to_string(x) + ", " + std::to_string(y) +
                               "), away from the rim";
        }
    return best;
}

class UnderWine : public ::testing::TestWithParam<WindowsProgram> {
  protected:
    void SetUp() override {
        if (!window_test::xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(std::filesystem::exists(executable(GetParam())))
            << "build the Windows programs first: cmake --preset windows && cmake --build "
               "--preset windows";
        dir = testing_support::currentTestDir();
    }

    // A screenshot of the window that passes, trying again where one was
    // taken while a paint was under way.
    Match shownFrame(const XServer& server, const std::string& window,
                     const HeadlessFrames& frames) {
        Match match;
        for (int attempt = 0; attempt < 5; ++attempt) {
            Image shot = window_test::screenshot(server, window);
            match = GetParam().exact ? exactMatch(shot, frames) : cloverMatch(shot, frames);
            match.shot = std::move(shot);
            if (match.problem.empty()) return match;
            std::this_thread::sleep_for(100ms);
        }
        return match;
    }

    std::filesystem::path dir;
};

INSTANTIATE_TEST_SUITE_P(Programs, UnderWine, ::testing::ValuesIn(kPrograms), programName);

TEST_P(UnderWine, DrawsOurFramesAndEndsWithCodeZeroWhenClosed) {
    const WindowsProgram& param = GetParam();
    XServer server(XServer::Manager::Evilwm, dir);
    ASSERT_FALSE(server.display().empty()) << "the X server or window manager did not start";
    const WinePrefix prefix(dir);
    ASSERT_TRUE(prefix.problem().empty()) << prefix.problem();

    ProgramUnderWine program(param.program, prefix, server, dir);
    const std::string window = program.waitForWindow(param.caption);
    ASSERT_FALSE(window.empty()) << "no window named " << param.caption << "\n" << program.output();
    EXPECT_EQ(program.windowsNamed(param.caption).size(), 1u);

    // The X window Wine makes for a managed window is its client area.
    const Image first = window_test::screenshot(server, window);
    ASSERT_GT(first.width, 0) << "no screenshot";
    const HeadlessFrames frames(param.program, first.width, first.height, dir);
    ASSERT_EQ(frames.count(), HeadlessFrames::kTicks + 1);

    const Match shown = shownFrame(server, window, frames);
    ASSERT_TRUE(shown.problem.empty())
        << first.width << " x " << first.height << ": " << shown.problem;
    std::this_thread::sleep_for(1s);
    const Match later = shownFrame(server, window, frames);
    ASSERT_TRUE(later.problem.empty()) << later.problem;
    // Each scene comes back to earlier pictures (the grids are symmetric,
    // the clover looks the same a quarter turn on), so the frame a picture
    // matches says nothing of how far the program has got: it is enough
    // that the picture changed.
    EXPECT_NE(later.shot, shown.shot) << "the picture did not move on";
    std::cout << param.program << " at " << first.width << " x " << first.height
              << ": the headless frames " << shown.frame << " and " << later.frame;
    if (param.exact) {
        std::cout << ", pixel for pixel\n";
    } else {
        window_test::writePng(later.shot, dir / "wine.png");
        window_test::writePng(frames.frame(later.frame), dir / "closest.png");
        std::cout << " are the closest, " << shown.differing << " and " << later.differing
                  << " pixels differ, all at the rim (the second pair: " << dir / "wine.png"
                  << " and closest.png)\n";
    }

    // evilwm's key for closing the active window sends WM_DELETE_WINDOW.
    const auto pressed = window_test::runTool(
        server, {"xdotool", "windowactivate", "--sync", window, "key", "ctrl+alt+Escape"});
    EXPECT_EQ(pressed.exitCode, 0);
    const std::optional<int> exitCode = program.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*exitCode, 0) << program.output();
}

}  // namespace
