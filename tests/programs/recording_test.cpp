// Recordings end to end (PLATFORM_RECORD): the real programs on the
// headless backend write an animated GIF that giflib reads back frame for
// frame as the PNG captures of the same run show them, with each frame's
// time on the virtual clock; a bad path stops the run before the program
// starts; a run killed mid-way leaves nothing under the recording's name.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "exercises.h"
#include "gif_image.h"
#include "png_image.h"
#include "program_run.h"
#include "test_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Gif;
using testing_support::ProgramRun;
using testing_support::readGif;
using testing_support::runProgram;

std::string frameName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", number);
    return name;
}

std::vector<fs::path> hiddenFiles(const fs::path& dir) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path());
    return names;
}

class Recording : public ::testing::Test {
  protected:
    void SetUp() override { dir = testing_support::currentTestDir(); }
    fs::path dir;
};

// Twenty ticks give the first paint and twenty more: 21 frames, each shown
// for one timer interval, each the picture the capture of the same frame
// holds.
TEST_F(Recording, EveryFrameIsThePictureCapturedWithItsTime) {
    struct Case {
        const char* program;
        int width;
        int height;
        int delay;  // hundredths of a second: the program's timer interval
    };
    for (const exercises::Exercise& exercise : exercises::kExercises) {
        const std::string name(exercise.name);
        const Case c = {name.c_str(), exercise.clientWidth, exercise.clientHeight,
                        exercise.timerMs / 10};
        SCOPED_TRACE(c.program);
        const fs::path runDir = dir / c.program;
        fs::create_directories(runDir);
        const fs::path gifPath = runDir / "run.gif";
        const ProgramRun result = runProgram(c.program,
                                             {{"PLATFORM_SCRIPT", "ticks 20"},
                                              {"PLATFORM_RECORD", gifPath.string()},
                                              {"PLATFORM_CAPTURE", (runDir / "frames").string()},
                                              {"PLATFORM_TRACE", ""}},
                                             runDir);
        ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
        EXPECT_EQ(result.errorOutput, "");
        const Gif gif = readGif(gifPath);
        ASSERT_EQ(gif.error, "");
        EXPECT_EQ(gif.width, c.width);
        EXPECT_EQ(gif.height, c.height);
        EXPECT_TRUE(gif.loops);
        ASSERT_EQ(gif.frames.size(), 21u);
        for (std::size_t n = 0; n < gif.frames.size(); ++n) {
            SCOPED_TRACE("frame " + std::to_string(n + 1));
            EXPECT_EQ(gif.frames[n].delay, c.delay);
            const testing_support::Image capture =
                testing_support::readPng(runDir / "frames" / frameName(static_cast<int>(n) + 1));
            ASSERT_EQ(capture.width, c.width);
            ASSERT_EQ(capture.height, c.height);
            EXPECT_TRUE(gif.frames[n].picture.pixels == capture.pixels);
        }
        // Only the first frame is stored whole; the rest are what changed.
        EXPECT_EQ(gif.frames[0].width * gif.frames[0].height, c.width * c.height);
        for (std::size_t n = 1; n < gif.frames.size(); ++n)
            EXPECT_LT(gif.frames[n].width * gif.frames[n].height, c.width * c.height) << n;
        EXPECT_TRUE(hiddenFiles(runDir).empty());
    }
}

// A path the layer cannot write is refused at start-up, in one line that
// names the setting, before the program has made a single call.
TEST_F(Recording, ABadPathStopsTheRunBeforeTheProgramStarts) {
    fs::create_directories(dir / "a folder.gif");
    fs::create_symlink(dir / "nowhere.gif", dir / "dangling.gif");
    std::ofstream(dir / "notes.txt") << "kept";
    struct Case {
        std::string path;
        std::string why;
    };
    const Case cases[] = {
        {(dir / "missing" / "run.gif").string(), ": No such file or directory"},
        {(dir / "a folder.gif").string(), ": is a folder"},
        {(dir / "dangling.gif").string(), ": a symbolic link to nothing"},
        {(dir / "notes.txt").string(),
         ": a recording is a GIF; give the file a name ending in .gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path trace = dir / "trace.txt";
        const ProgramRun result = runProgram("gridspin",
                                             {{"PLATFORM_SCRIPT", "ticks 3"},
                                              {"PLATFORM_RECORD", c.path},
                                              {"PLATFORM_TRACE", trace.string()}},
                                             dir);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.errorOutput, "gridspin: PLATFORM_RECORD: " + c.path + c.why + "\n");
        EXPECT_EQ(result.trace, std::vector<std::string>{"# exit 2, 0 GDI objects left"});
    }
    EXPECT_EQ(testing_support::fileContents(dir / "notes.txt"), "kept");
    EXPECT_TRUE(hiddenFiles(dir).empty());
}

// A write that fails part way ends the run at once, in one line.
TEST_F(Recording, AFailedWriteEndsTheRunInOneLine) {
    const ProgramRun result = runProgram(
        "gridspin",
        {{"PLATFORM_SCRIPT", "ticks 3"}, {"PLATFORM_RECORD", "/dev/full"}, {"PLATFORM_TRACE", ""}},
        dir);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.errorOutput,
              "gridspin: PLATFORM_RECORD: /dev/full: No space left on device\n");
}

// When the layer ends a run on an error, what was shown up to then is a
// whole recording, as the trace is a whole trace.
TEST_F(Recording, ARunEndedByAnErrorKeepsWhatWasShown) {
    const fs::path gifPath = dir / "run.gif";
    const ProgramRun result =
        runProgram("gridspin",
                   {{"PLATFORM_SCRIPT", "ticks 3; capture " + (dir / "no" / "x.png").string()},
                    {"PLATFORM_RECORD", gifPath.string()},
                    {"PLATFORM_TRACE", ""}},
                   dir);
    EXPECT_EQ(result.exitCode, 2);
    const Gif gif = readGif(gifPath);
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(gif.frames.size(), 4u);
    EXPECT_TRUE(hiddenFiles(dir).empty());
}

// A free run, killed while its recording grows: the recording's name holds
// what it held before (nothing, or an older file), and no temporary file is
// left beside it.
TEST_F(Recording, AKilledRunLeavesNoHalfRecording) {
    struct Case {
        const char* what;
        bool older;
        int signal;
    };
    const Case cases[] = {{"nothing there before", false, SIGTERM},
                          {"an older recording there", true, SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path runDir = dir / (c.older ? "older" : "none");
        fs::create_directories(runDir);
        const fs::path gifPath = runDir / "run.gif";
        if (c.older) std::ofstream(gifPath) << "an older recording";
        const auto started = testing_support::startProgram(
            "gridspin", {{"PLATFORM_RECORD", gifPath.string()}, {"PLATFORM_TRACE", ""}}, runDir);
        // The temporary file has its header once the first frame is in;
        // a few ticks later it holds frames too.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool growing = false;
        while (!growing && std::chrono::steady_clock::now() < limit) {
            for (const fs::path& hidden : hiddenFiles(runDir))
                if (hidden.filename().string().starts_with(".run.gif.") &&
                    fs::file_size(hidden) > 10000)
                    growing = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(growing) << "the recording did not grow";
        kill(started.pid, c.signal);
        const ProgramRun result = testing_support::finishProgram(started);
        EXPECT_EQ(result.exitCode, 128 + c.signal);
        if (c.older)
            EXPECT_EQ(testing_support::fileContents(gifPath), "an older recording");
        else
            EXPECT_FALSE(fs::exists(gifPath));
        EXPECT_TRUE(hiddenFiles(runDir).empty());
    }
}

// The README's pictures are what the programs draw now: each is, frame for
// frame, the ten seconds the `pictures` target records.
TEST_F(Recording, TheReadmePicturesAreCurrent) {
    for (const exercises::Exercise& exercise : exercises::kExercises) {
        const std::string program(exercise.name);
        const int ticks = exercise.ticks10s;
        SCOPED_TRACE(program);
        const fs::path fresh = dir / (std::string(program) + ".gif");
        const ProgramRun result = runProgram(program,
                                             {{"PLATFORM_SCRIPT", "ticks " + std::to_string(ticks)},
                                              {"PLATFORM_RECORD", fresh.string()},
                                              {"PLATFORM_TRACE", ""}},
                                             dir);
        ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
        const Gif now = readGif(fresh);
        const Gif committed = readGif(fs::path(DOCS_DIR) / (std::string(program) + ".gif"));
        ASSERT_EQ(committed.error, "");
        ASSERT_EQ(committed.frames.size(), now.frames.size())
            << "remake them with: cmake --build --preset release --target pictures";
        for (std::size_t n = 0; n < now.frames.size(); ++n) {
            EXPECT_EQ(committed.frames[n].delay, now.frames[n].delay) << "frame " << n + 1;
            EXPECT_TRUE(committed.frames[n].picture.pixels == now.frames[n].picture.pixels)
                << "frame " << n + 1
                << " differs; remake the pictures with: cmake --build --preset release --target "
                   "pictures";
        }
    }
}

}  // namespace
