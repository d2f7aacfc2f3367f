// Installing the programs: `cmake --install` of this build into a scratch
// prefix, and the Debian package `cpack -G DEB` makes of it, looked at with
// dpkg-deb, checked against the machine's packages by apt-get, unpacked
// into a scratch root and run from there. Both reuse what this build has
// made, so neither builds anything.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exercises.h"
#include "gif_image.h"
#include "png_image.h"
#include "program_run.h"
#include "test_dir.h"

namespace {

namespace fs = std::filesystem;

struct Command {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

std::string quoted(const std::string& word) {
    std::string text = "'";
    for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

Command runCommand(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& word : argv) line += quoted(word) + " ";
    line += "2>&1";
    Command result;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool onPath(const std::string& tool) {
    return runCommand({"sh", "-c", "command -v " + tool}).exitCode == 0;
}

// Each program's name and comment as a menu shows them, from the exercises'
// table: the comment ends with the window's caption, in UTF-8.
const std::map<std::string, std::pair<std::string, std::string>> kEntries = [] {
    std::map<std::string, std::pair<std::string, std::string>> entries;
    for (const exercises::Exercise& exercise : exercises::kExercises)
        entries[std::string(exercise.name)] = {
            std::string(exercise.title),
            std::string(exercise.summary) + " (window: " + std::string(exercise.caption) + ")"};
    return entries;
}();
const int kIconSizes[] = {48, 64, 128, 256};

// What an installed tree under `usr` must hold, and a headless run of its
// gridspin.
void expectInstalledTree(const fs::path& usr, const fs::path& dir) {
    for (const auto& [program, entryText] : kEntries) {
        const auto& [title, comment] = entryText;
        SCOPED_TRACE(program);
        const fs::path binary = usr / "bin" / program;
        EXPECT_TRUE(fs::is_regular_file(binary));
        EXPECT_NE(fs::status(binary).permissions() & fs::perms::others_exec, fs::perms::none);

        const fs::path entry = usr / "share" / "applications" / (program + ".desktop");
        EXPECT_EQ(testing_support::fileContents(entry),
                  "[Desktop Entry]\n"
                  "Type=Application\n"
                  "Name=" +
                      title + " (" + program + ")\nComment=" + comment + "\nExec=" + program +
                      "\nIcon=" + program +
                      "\nTerminal=false\n"
                      "Categories=Education;Math;\n");
        for (int size : kIconSizes) {
            const std::string folder = std::to_string(size) + "x" + std::to_string(size);
            const auto icon = testing_support::readPng(usr / "share" / "icons" / "hicolor" /
                                                       folder / "apps" / (program + ".png"));
            EXPECT_EQ(icon.width, size) << folder;
            EXPECT_EQ(icon.height, size) << folder;
        }
    }
    // The clover's icon is the middle of its own frame: its corner is the
    // frame's background, its middle the clover's fill.
    const auto clover =
        testing_support::readPng(usr / "share/icons/hicolor/256x256/apps/cloverspin.png");
    ASSERT_EQ(clover.width, 256);
    EXPECT_NE(clover.at(0, 0), clover.at(128, 128));
    EXPECT_EQ(clover.at(0, 0), clover.at(255, 255));

    const fs::path gif = dir / "installed.gif";
    const Command run =
        runCommand({"env", "-u", "DISPLAY", "PLATFORM_BACKEND=headless", "PLATFORM_SCRIPT=ticks 5",
                    "PLATFORM_RECORD=" + gif.string(), (usr / "bin" / "gridspin").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(testing_support::readGif(gif).frames.size(), 6u);
}

class Installing : public ::testing::Test {
  protected:
    void SetUp() override { dir = testing_support::currentTestDir(); }
    fs::path dir;
};

TEST_F(Installing, CmakeInstallPutsProgramsEntriesAndIconsInThePrefix) {
    const fs::path prefix = dir / "prefix";
    const Command install =
        runCommand({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.exitCode, 0) << install.output;
    expectInstalledTree(prefix, dir);
    // Nothing else: the tests, the benchmarks and the helpers stay in the
    // build.
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        if (entry.is_regular_file()) ++files;
    // The programs, their entries, icons and manual pages, the copyright
    // file, and the SDK for students' programs: two headers, three
    // libraries, the pkg-config and CMake package files and the checker
    // with its manual page.
    const int programs = static_cast<int>(kEntries.size());
    const int iconSizes = static_cast<int>(std::size(kIconSizes));
    EXPECT_EQ(files, programs + programs + programs * iconSizes + programs + 1 + 2 + 3 + 2 + 1 + 1);
}

// Each manual page renders without a warning and names every setting and
// every script step the layer takes, and the copyright file names the
// licence.
TEST_F(Installing, TheManualPagesAndTheCopyrightFileComeWithThePrograms) {
    if (!onPath("man")) GTEST_SKIP() << "man is not installed";
    const fs::path prefix = dir / "prefix";
    const Command install =
        runCommand({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.exitCode, 0) << install.output;
    const char* settings[] = {"PLATFORM_BACKEND", "PLATFORM_SCRIPT", "PLATFORM_CLIENT",
                              "PLATFORM_SHOW",    "PLATFORM_FAIL",   "PLATFORM_TRACE",
                              "PLATFORM_CAPTURE", "PLATFORM_RECORD"};
    const char* steps[] = {"ticks",    "resize",  "expose", "minimize", "restore",
                           "maximize", "capture", "trace",  "close"};
    for (const auto& entryText : kEntries) {
        const std::string& program = entryText.first;
        SCOPED_TRACE(program);
        const fs::path page = prefix / "share" / "man" / "man1" / (program + ".1");
        const Command warnings = runCommand(
            {"sh", "-c", "MANWIDTH=80 man --warnings -l '" + page.string() + "' >/dev/null"});
        EXPECT_EQ(warnings.exitCode, 0) << warnings.output;
        EXPECT_EQ(warnings.output, "");
        const Command text = runCommand({"env", "MANWIDTH=80", "man", "-l", page.string()});
        std::string title = entryText.second.first;
        title[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[0])));
        // man fills and justifies its lines, so the words of the name line
        // may stand farther apart or on the next line.
        std::string words;
        for (const char c : text.output) {
            const bool space = std::isspace(static_cast<unsigned char>(c));
            if (!space)
                words += c;
            else if (!words.empty() && words.back() != ' ')
                words += ' ';
        }
        EXPECT_NE(words.find(program + " - " + title), std::string::npos) << text.output;
        for (const char* setting : settings)
            EXPECT_NE(text.output.find(setting), std::string::npos) << setting;
        for (const char* step : steps) EXPECT_NE(text.output.find(step), std::string::npos) << step;
        EXPECT_NE(text.output.find("EXIT STATUS"), std::string::npos);
    }
    // The checker's page: every option its --help lists, each criterion a
    // course's file may name, and the exercises.
    const fs::path checkerPage = prefix / "share" / "man" / "man1" / "transform-check.1";
    const Command checkerWarnings = runCommand(
        {"sh", "-c", "MANWIDTH=80 man --warnings -l '" + checkerPage.string() + "' >/dev/null"});
    EXPECT_EQ(checkerWarnings.exitCode, 0) << checkerWarnings.output;
    EXPECT_EQ(checkerWarnings.output, "");
    const std::string checkerText =
        runCommand({"env", "MANWIDTH=200", "man", "-l", checkerPage.string()}).output;
    EXPECT_NE(checkerText.find("transform-check - check students' programs"), std::string::npos)
        << checkerText;
    const Command help = runCommand({(prefix / "bin" / "transform-check").string(), "--help"});
    ASSERT_EQ(help.exitCode, 0) << help.output;
    std::set<std::string> options;
    for (std::size_t at = help.output.find("--"); at != std::string::npos;
         at = help.output.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (
            end < help.output.size() &&
            (std::isalnum(static_cast<unsigned char>(help.output[end])) || help.output[end] == '-'))
            ++end;
        if (end > at + 2) options.insert(help.output.substr(at, end - at));
    }
    EXPECT_GE(options.size(), 10u) << help.output;
    for (const std::string& option : options)
        EXPECT_NE(checkerText.find(option), std::string::npos) << option << " is not on the page";
    for (const char* criterion : {"builds", "runs", "equivalent", "exact", "timer", "centred",
                                  "no_gdi_left", "waits", "paints_in_wm_paint"})
        EXPECT_NE(checkerText.find(criterion), std::string::npos) << criterion;
    for (const auto& entryText : kEntries)
        EXPECT_NE(checkerText.find(entryText.first + "(1)"), std::string::npos) << entryText.first;
    EXPECT_NE(checkerText.find("EXIT STATUS"), std::string::npos);

    const std::string copyright = testing_support::fileContents(
        prefix / "share" / "doc" / "transform-exercises" / "copyright");
    EXPECT_TRUE(copyright.starts_with(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos);
}

TEST_F(Installing, TheInstalledDesktopEntriesAreValid) {
    if (!onPath("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
    const fs::path prefix = dir / "prefix";
    const Command install =
        runCommand({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.exitCode, 0) << install.output;
    for (const auto& entryText : kEntries) {
        const std::string& program = entryText.first;
        SCOPED_TRACE(program);
        const fs::path entry = prefix / "share" / "applications" / (program + ".desktop");
        // Not even a hint: one main category, and every key as a menu wants it.
        const Command valid = runCommand({"desktop-file-validate", entry.string()});
        EXPECT_EQ(valid.exitCode, 0) << valid.output;
        EXPECT_EQ(valid.output, "");
    }
}

// The Windows programs carry the icons this build makes from their frames,
// kept in the sources for the cross build: the two must not drift apart.
TEST_F(Installing, TheWindowsIconsAreTheOnesThisBuildMakes) {
    for (const auto& entryText : kEntries) {
        const std::string& program = entryText.first;
        const fs::path made = fs::path(BUILD_DIR) / "desktop" / program / (program + ".ico");
        const fs::path kept = fs::path(SOURCE_DIR) / "windows" / "icons" / (program + ".ico");
        const std::string icon = testing_support::fileContents(made);
        ASSERT_FALSE(icon.empty()) << made;
        EXPECT_TRUE(icon == testing_support::fileContents(kept))
            << kept << " differs from " << made
            << ": cmake --build --preset release --target windows_icons";
    }
}

// The source release is the checkout's tracked files under one folder,
// without its builds or history: what a clone would hold.
TEST_F(Installing, TheSourceReleaseHoldsTheTrackedFilesAndNothingBuilt) {
    const Command tracked = runCommand({"git", "-C", SOURCE_DIR, "ls-files"});
    if (tracked.exitCode != 0) GTEST_SKIP() << "the sources are not a git checkout";
    const fs::path out = dir / "source";
    fs::create_directories(out);
    const Command pack = runCommand({"sh", "-c",
                                     "cd '" + out.string() + "' && '" + CPACK_COMMAND +
                                         "' --config '" + BUILD_DIR + "/CPackSourceConfig.cmake'"});
    ASSERT_EQ(pack.exitCode, 0) << pack.output;
    const fs::path tarball = out / "transform-exercises-" PROJECT_VERSION ".tar.gz";
    ASSERT_TRUE(fs::exists(tarball)) << pack.output;
    const Command listing = runCommand({"tar", "-tzf", tarball.string()});
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    std::set<std::string> packed;
    const std::string top = "transform-exercises-" PROJECT_VERSION "/";
    std::stringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        ASSERT_TRUE(line.starts_with(top)) << line;
        if (!line.ends_with("/")) packed.insert(line.substr(top.size()));
    }
    std::stringstream files(tracked.output);
    for (std::string file; std::getline(files, file);)
        EXPECT_EQ(packed.count(file), 1u) << file << " is not in the source release";
    for (const std::string& file : packed) {
        EXPECT_FALSE(file.starts_with("build/")) << file;
        EXPECT_FALSE(file.starts_with(".git/")) << file;
    }
    EXPECT_EQ(packed.count("LICENSE"), 1u);
}

TEST_F(Installing, TheDebianPackageHoldsThemAndDependsOnTheirLibraries) {
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "file"})
        if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    const fs::path out = dir / "package";
    const Command pack = runCommand({CPACK_COMMAND, "-G", "DEB", "-B", out.string(), "--config",
                                     std::string(BUILD_DIR) + "/CPackConfig.cmake"});
    ASSERT_EQ(pack.exitCode, 0) << pack.output;
    std::vector<fs::path> debs;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".deb") debs.push_back(entry.path());
    ASSERT_EQ(debs.size(), 1u);
    const std::string deb = debs[0].string();
    EXPECT_TRUE(debs[0].filename().string().starts_with("transform-exercises_")) << deb;

    const Command info = runCommand({"dpkg-deb", "--info", deb});
    ASSERT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find(" Package: transform-exercises\n"), std::string::npos);
    EXPECT_NE(info.output.find(" Section: education\n"), std::string::npos);
    // The libraries the programs link, as dpkg-shlibdeps names them.
    const Command depends = runCommand({"dpkg-deb", "--field", deb, "Depends"});
    for (const char* library :
         {"libc6 (", "libgif7 (", "libpng16-16 (", "libsdl2-2.0-0 (", "libstdc++6 (", "libx11-6"})
        EXPECT_NE(depends.output.find(library), std::string::npos) << depends.output;
    // And what transform-check runs on and runs: Python with tomllib and
    // numpy, the compilers and pkg-config for the students' sources, and
    // bubblewrap for their sandbox.
    for (const char* package : {"python3 (>= 3.11)", "python3-numpy", "gcc | c-compiler",
                                "g++ | c++-compiler", "pkgconf | pkg-config", "bubblewrap"})
        EXPECT_NE(depends.output.find(package), std::string::npos) << depends.output;

    const Command listing = runCommand({"dpkg-deb", "--contents", deb});
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    for (const char* path :
         {" ./usr/bin/gridspin\n", " ./usr/bin/cloverspin\n",
          " ./usr/share/applications/wavetilt.desktop\n", " ./usr/share/man/man1/meshtilt.1\n",
          " ./usr/share/man/man1/transform-check.1\n", " ./usr/bin/transform-check\n",
          " ./usr/share/doc/transform-exercises/copyright\n",
          " ./usr/share/icons/hicolor/48x48/apps/meshtilt.png\n"})
        EXPECT_NE(listing.output.find(path), std::string::npos) << path << listing.output;
    std::stringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.find(" root/root "), std::string::npos) << line;

    // The machine has every package it depends on: apt-get would install
    // it as it is.
    const Command simulated =
        runCommand({"apt-get", "install", "--simulate", "--no-install-recommends", deb});
    EXPECT_EQ(simulated.exitCode, 0) << simulated.output;
    EXPECT_TRUE(simulated.output.find("Inst transform-exercises ") != std::string::npos ||
                simulated.output.find("transform-exercises is already the newest") !=
                    std::string::npos)
        << simulated.output;

    const fs::path root = dir / "root";
    const Command unpack = runCommand({"dpkg-deb", "--extract", deb, root.string()});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
    expectInstalledTree(root / "usr", dir);
}

}  // namespace
