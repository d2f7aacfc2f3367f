// What the layer writes and how a run ends, end to end through gridspin:
// captures, traces and the capture folder never remove or replace what the
// layer did not make, failures are one line with the program's name and
// exit code 2, and the signals that end a run leave a finished trace.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "program_run.h"
#include "test_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::runProgram;

bool isPng(const fs::path& file) {
    return testing_support::fileContents(file).starts_with("\x89PNG\r\n\x1A\n");
}

// Names in `dir` that start with a dot: the layer's temporary files.
std::vector<std::string> hiddenFiles(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path());
    return names;
}

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class LayerOutputs : public ::testing::Test {
  protected:
    void SetUp() override { dir = testing_support::currentTestDir(); }

    // A character device whose every write fails for want of space, as
    // /dev/full's does; only root can make one.
    fs::path fullDevice() {
        const fs::path node = dir / "full";
        if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return {};
        return node;
    }

    ProgramRun run(std::map<std::string, std::string> settings) {
        if (!settings.count("PLATFORM_TRACE")) settings["PLATFORM_TRACE"] = "";
        return runProgram("gridspin", settings, dir);
    }

    fs::path dir;
};

TEST_F(LayerOutputs, AFailedCaptureOrTraceLeavesTheDeviceItWasGiven) {
    const fs::path device = fullDevice();
    if (device.empty()) GTEST_SKIP() << "making a device node needs root";
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        std::string error;
    };
    const Case cases[] = {
        {"capture",
         {{"PLATFORM_SCRIPT", "ticks 2; capture " + device.string()}},
         "gridspin: PLATFORM_SCRIPT: capture: " + device.string() + ": No space left on device\n"},
        {"trace",
         {{"PLATFORM_SCRIPT", "ticks 2"}, {"PLATFORM_TRACE", device.string()}},
         "gridspin: PLATFORM_TRACE: " + device.string() + ": No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun result = run(c.settings);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.errorOutput, c.error);
        struct stat status {};
        ASSERT_EQ(lstat(device.c_str(), &status), 0) << "the device node was removed";
        EXPECT_TRUE(S_ISCHR(status.st_mode));
    }
}

// A trace sent to /dev/stderr goes to whatever standard error is, here the
// file it was redirected to, after what was there, which stays.
TEST_F(LayerOutputs, ATraceToStandardErrorJoinsIt) {
    const ProgramRun result =
        run({{"PLATFORM_SCRIPT", "ticks 1"}, {"PLATFORM_TRACE", "/dev/stderr"}});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.errorOutput.starts_with("LoadIconA(NULL, 32512) -> 0x500001\n"))
        << result.errorOutput.substr(0, 200);
    EXPECT_TRUE(result.errorOutput.ends_with("# exit 0, 0 GDI objects left\n"));
}

TEST_F(LayerOutputs, ACaptureThroughALinkReplacesWhatTheLinkNames) {
    const fs::path target = dir / "picture.png";
    std::ofstream(target) << "an older picture";
    fs::create_symlink(target, dir / "link.png");
    const ProgramRun result =
        run({{"PLATFORM_SCRIPT", "ticks 1; capture " + (dir / "link.png").string()}});
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_TRUE(isPng(target));
    EXPECT_TRUE(hiddenFiles(dir).empty());
}

// Tracing again into the file already being traced starts it afresh: it
// holds the second trace whole, ending with the exit line, and nothing of
// the first.
TEST_F(LayerOutputs, TracingAgainIntoTheSameFileStartsItAfresh) {
    const fs::path trace = dir / "t.txt";
    const ProgramRun result = run({{"PLATFORM_TRACE", trace.string()},
                                   {"PLATFORM_SCRIPT", "ticks 3; trace " + trace.string()}});
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    const auto lines = testing_support::readLines(trace);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "# exit 0, 0 GDI objects left");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("# exit"); }),
              1);
    EXPECT_TRUE(testing_support::linesStartingWith(lines, "RegisterClassA(").empty());
    EXPECT_TRUE(hiddenFiles(dir).empty());
}

// A fingerprint is of the pixels a capture writes: every frame the capture
// folder takes has its line in PLATFORM_FINGERPRINT, two frames' lines are
// equal exactly where their PNG files are (the expose repaints the picture
// of the tick before it), and the fingerprint step's lines are those of the
// frames it follows. A second run starts the step's file afresh.
TEST_F(LayerOutputs, FingerprintsAreEqualExactlyWhereCapturesAre) {
    const fs::path frames = dir / "frames", all = dir / "all.txt", steps = dir / "steps.txt";
    const std::string script = "ticks 2; expose; fingerprint " + steps.string() +
                               "; ticks 1; fingerprint " + steps.string();
    for (int runs = 0; runs < 2; ++runs) {
        const ProgramRun result = run({{"PLATFORM_SCRIPT", script},
                                       {"PLATFORM_CAPTURE", frames.string()},
                                       {"PLATFORM_FINGERPRINT", all.string()}});
        ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    }
    const auto lines = testing_support::readLines(all);
    ASSERT_EQ(lines.size(), 5u);  // the first paint, two ticks, the expose, a tick
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with("784x561 ")) << lines[i];
        for (std::size_t j = 0; j < i; ++j) {
            const auto frame = [&](std::size_t k) {
                char name[32];
                std::snprintf(name, sizeof name, "frame-%06zu.png", k + 1);
                return testing_support::fileContents(frames / name);
            };
            EXPECT_EQ(lines[i] == lines[j], frame(i) == frame(j)) << i << " and " << j;
        }
    }
    EXPECT_EQ(lines[2], lines[3]);
    EXPECT_EQ(testing_support::readLines(steps), (std::vector<std::string>{lines[3], lines[4]}));
    EXPECT_TRUE(hiddenFiles(dir).empty());
}

// An until step runs the program on its clock to a time: the timer's
// ticks fall due on the way and the one due at that very time is handled
// before the step is done, so `until 250` shows tick 2's picture and
// `until 300` tick 3's, as `ticks` steps do; while the user holds the
// clock no timer fires.
TEST_F(LayerOutputs, UntilRunsTheProgramToATimeOnItsClock) {
    const fs::path ticks = dir / "ticks.txt", until = dir / "until.txt";
    const ProgramRun byTicks =
        run({{"PLATFORM_SCRIPT", "ticks 2; fingerprint " + ticks.string() +
                                     "; ticks 1; fingerprint " + ticks.string()}});
    ASSERT_EQ(byTicks.exitCode, 0) << byTicks.errorOutput;
    const fs::path trace = dir / "t.txt";
    const ProgramRun byTime =
        run({{"PLATFORM_TRACE", trace.string()},
             {"PLATFORM_SCRIPT", "until 250; fingerprint " + until.string() +
                                     "; until 300; fingerprint " + until.string()}});
    ASSERT_EQ(byTime.exitCode, 0) << byTime.errorOutput;
    EXPECT_EQ(testing_support::readLines(until), testing_support::readLines(ticks));
    // The user's paused clock holds the timer through an until step.
    const fs::path paused = dir / "paused.txt";
    const ProgramRun held =
        run({{"PLATFORM_SCRIPT", "ticks 2; pause; until 900; fingerprint " + paused.string()}});
    ASSERT_EQ(held.exitCode, 0) << held.errorOutput;
    EXPECT_EQ(testing_support::readLines(paused),
              std::vector<std::string>{testing_support::readLines(ticks)[0]});
    EXPECT_EQ(testing_support::linesStartingWith(testing_support::readLines(trace),
                                                 "WndProc(0x100001, WM_TIMER")
                  .size(),
              3u);
}

// A frame step keeps the pictures raw, a judge step of another run reads
// them back in order: the same picture is "same", another tick's is judged
// beyond one pixel, another size says both, and a judge with no frame left
// ends the run with one line.
TEST_F(LayerOutputs, JudgeStepsReadTheFramesAnotherRunKept) {
    const std::string frames = (dir / "F").string(), lines = (dir / "j").string();
    const ProgramRun kept =
        run({{"PLATFORM_SCRIPT",
              "ticks 1; frame " + frames + "; ticks 1; frame " + frames + "; frame " + frames}});
    ASSERT_EQ(kept.exitCode, 0) << kept.errorOutput;
    // Kept as runs of one colour: a grid's frame in a sixth of its pixels.
    EXPECT_LT(fs::file_size(frames), 3 * 784 * 561 * 4u / 6);
    const std::string judge = "; judge " + frames + " " + lines;
    const ProgramRun judged =
        run({{"PLATFORM_SCRIPT", "ticks 1" + judge + judge + "; resize 300 200" + judge + judge}});
    EXPECT_EQ(judged.exitCode, 2);
    EXPECT_EQ(judged.errorOutput,
              "gridspin: PLATFORM_SCRIPT: judge: " + frames + ": no frame 4 (it holds 3)\n");
    const auto got = testing_support::readLines(lines);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "same");
    // Tick 1's grid against tick 2's, a hundredth of a radian further on:
    // its lines moved by up to two pixels, so a great many pixels have no
    // pixel of their colour within one, and none is further off than two.
    std::istringstream words(got[1]);
    std::string word;
    long count = 0, box[6], loose = 0, limit = 0, far = -1;
    words >> word >> count >> box[0] >> box[1] >> box[2] >> box[3] >> box[4] >> box[5] >> loose >>
        limit >> far;
    EXPECT_EQ(word, "judged");
    EXPECT_GT(loose, limit) << got[1];
    EXPECT_EQ(far, 0) << got[1];
    EXPECT_EQ(got[2], "sizes 300 200 784 561");
    EXPECT_TRUE(hiddenFiles(dir).empty());
}

TEST_F(LayerOutputs, AFrameNameTakenByALinkIsAnErrorNotATarget) {
    const fs::path frames = dir / "frames";
    fs::create_directories(frames);
    const fs::path precious = dir / "precious.txt";
    std::ofstream(precious) << "not a frame";
    fs::create_symlink(precious, frames / "frame-000001.png");
    const ProgramRun result =
        run({{"PLATFORM_SCRIPT", "ticks 1"}, {"PLATFORM_CAPTURE", frames.string()}});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.errorOutput,
              "gridspin: PLATFORM_CAPTURE: " + (frames / "frame-000001.png").string() +
                  ": is a symbolic link, not a frame\n");
    EXPECT_EQ(testing_support::fileContents(precious), "not a frame");
    EXPECT_TRUE(fs::is_symlink(frames / "frame-000001.png"));
}

TEST_F(LayerOutputs, FramesOfAnEarlierLongerRunStayAndAreNamed) {
    const fs::path frames = dir / "frames";
    ASSERT_EQ(run({{"PLATFORM_SCRIPT", "ticks 5"}, {"PLATFORM_CAPTURE", frames.string()}}).exitCode,
              0);
    const ProgramRun shorter =
        run({{"PLATFORM_SCRIPT", "ticks 2"}, {"PLATFORM_CAPTURE", frames.string()}});
    EXPECT_EQ(shorter.exitCode, 0);
    EXPECT_EQ(shorter.errorOutput,
              "gridspin: PLATFORM_CAPTURE: 3 frames of an earlier run left in " + frames.string() +
                  " (frame-000004.png to frame-000006.png)\n");
    EXPECT_TRUE(fs::exists(frames / "frame-000006.png"));
}

// Every error line is one line that starts with the program's name, with
// control bytes and bytes above 0x7E shown as the trace shows them, and a
// long value cut.
TEST_F(LayerOutputs, ErrorLinesAreOneLineEach) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        std::string error;
    };
    const Case cases[] = {
        {"a newline in a setting",
         {{"PLATFORM_SCRIPT", "ticks\n5"}},
         "gridspin: PLATFORM_SCRIPT: step 'ticks\\x0A5': unknown step; known: ticks, until, "
         "resize, expose, minimize, restore, maximize, capture, fingerprint, frame, judge, trace, "
         "close, pause, resume, speed, zoom\n"},
        {"a script step that fails",
         {{"PLATFORM_SCRIPT", "capture " + (dir / "missing" / "x.png").string()}},
         "gridspin: PLATFORM_SCRIPT: capture: " + (dir / "missing" / "x.png").string() +
             ": No such file or directory\n"},
        {"bytes that are not UTF-8 in a setting",
         {{"PLATFORM_CLIENT", "\xC3\xA9x\xFF"}},
         "gridspin: PLATFORM_CLIENT: '\\xC3\\xA9x\\xFF' is not WIDTHxHEIGHT with each from 0 to "
         "16384\n"},
        {"a setting of 100 KB",
         {{"PLATFORM_ZOOM", std::string(102400, '9')}},
         "gridspin: PLATFORM_ZOOM: '" + std::string(200, '9') +
             "...' (102400 bytes) is not a whole number from 1 to 8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun result = run(c.settings);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(lineCount(result.errorOutput), 1) << result.errorOutput;
        EXPECT_EQ(result.errorOutput, c.error);
    }
}

// A misspelt setting is one line each, in the order of their names, and
// the run goes on as if it were not there; beside a refused value, the
// warnings come first.
TEST_F(LayerOutputs, AMisspeltSettingIsNamedAndTheRunGoesOn) {
    const ProgramRun typos = run({{"PLATFORM_RECORDS", (dir / "typo.gif").string()},
                                  {"PLATFORM_TRACES", (dir / "t.txt").string()},
                                  {"PLATFORM_CLIEN", "400x300"},
                                  {"PLATFORM_SCRIPT", "ticks 1"}});
    EXPECT_EQ(typos.exitCode, 0);
    EXPECT_EQ(typos.errorOutput,
              "gridspin: PLATFORM_CLIEN is not a setting; did you mean PLATFORM_CLIENT?\n"
              "gridspin: PLATFORM_RECORDS is not a setting; did you mean PLATFORM_RECORD?\n"
              "gridspin: PLATFORM_TRACES is not a setting; did you mean PLATFORM_TRACE?\n");
    EXPECT_FALSE(fs::exists(dir / "typo.gif"));
    EXPECT_FALSE(fs::exists(dir / "t.txt"));

    const ProgramRun refused = run({{"PLATFORM_SHOWN", "hidden"}, {"PLATFORM_ZOOM", "0"}});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.errorOutput,
              "gridspin: PLATFORM_SHOWN is not a setting; did you mean PLATFORM_SHOW?\n"
              "gridspin: PLATFORM_ZOOM: '0' is not a whole number from 1 to 8\n");
}

// Sizes with one side empty, both ways, were indexing an empty buffer.
TEST_F(LayerOutputs, ClientAreasEmptyInOneDirectionAreSafe) {
    const ProgramRun result = run({{"PLATFORM_SCRIPT",
                                    "resize 0 5; resize 7 0; resize 0 0; resize 1 1; resize 0 9; "
                                    "maximize; restore"},
                                   {"PLATFORM_CLIENT", "0x5"}});
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
}

// A free headless run ends only by a signal; its trace must still be whole.
TEST_F(LayerOutputs, TheSignalsThatEndARunLeaveAFinishedTrace) {
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    const char* names[] = {"SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const fs::path runDir = dir / names[i];
        fs::create_directories(runDir);
        const fs::path trace = runDir / "trace.txt";
        const fs::path frames = runDir / "frames";
        const auto started = testing_support::startProgram(
            "gridspin", {{"PLATFORM_TRACE", trace.string()}, {"PLATFORM_CAPTURE", frames.string()}},
            runDir);
        // The first frame is saved at the end of the first paint, long after
        // the handlers are in place and with the trace's start in its buffer.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(frames / "frame-000001.png") && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(fs::exists(frames / "frame-000001.png")) << "the run did not paint";
        kill(started.pid, signals[i]);
        const ProgramRun result = testing_support::finishProgram(started);
        EXPECT_EQ(result.exitCode, 128 + signals[i]);
        ASSERT_FALSE(result.trace.empty());
        EXPECT_EQ(result.trace.front(), "LoadIconA(NULL, 32512) -> 0x500001");
        EXPECT_EQ(result.trace.back(), "# exit " + std::to_string(128 + signals[i]) + " on " +
                                           names[i] + ", 0 GDI objects left");
        EXPECT_TRUE(hiddenFiles(runDir).empty());
    }
}

}  // namespace
