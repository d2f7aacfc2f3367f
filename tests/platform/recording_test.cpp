// The GIF recording on its own, fed small pictures at chosen times and read
// back through giflib: which presents become frames and for how long each
// is shown, the rectangle each later frame stores, the colour tables, and
// what happens to frames of another size and to writes that fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/gif_recording.h"
#include "gif_image.h"

namespace platform::test {
namespace {

namespace fs = std::filesystem;
using testing_support::Gif;
using testing_support::readGif;

// A small picture: one colour with a few pixels of others.
struct Picture {
    int width = 4;
    int height = 3;
    std::uint32_t background = 0xFFFFFF;
    std::vector<std::pair<int, std::uint32_t>> dots;  // pixel index, colour

    std::vector<std::uint32_t> pixels() const {
        std::vector<std::uint32_t> all(static_cast<std::size_t>(width) * height, background);
        for (const auto& [index, colour] : dots) all[static_cast<std::size_t>(index)] = colour;
        return all;
    }
};

const Picture kA{};
const Picture kB{4, 3, 0xFFFFFF, {{5, 0x000000}}};
const Picture kC{4, 3, 0xFFFFFF, {{5, 0x000000}, {6, 0xFF0000}}};
const Picture kD{4, 3, 0x00FF00, {}};

struct Present {
    Picture picture;
    std::int64_t time;
};

class GifRecordingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("platform-recording-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Records the presents and finishes at `end`; the file read back.
    Gif record(const std::vector<Present>& presents, std::int64_t end) {
        const fs::path path = dir / "run.gif";
        std::string error;
        auto recording = GifRecording::open(path.string(), error);
        EXPECT_TRUE(recording) << error;
        if (!recording) return {};
        for (const Present& present : presents) {
            std::vector<std::uint32_t> pixels = present.picture.pixels();
            const raster::Canvas canvas{pixels.data(), present.picture.width,
                                        present.picture.height, present.picture.width};
            EXPECT_TRUE(recording->addFrame(canvas, present.time, error)) << error;
        }
        EXPECT_TRUE(recording->finish(end, error)) << error;
        return readGif(path);
    }

    fs::path dir;
};

// Which presents become frames, and each frame's delay in hundredths.
TEST_F(GifRecordingTest, FramesLastAsLongAsTheyWereShown) {
    struct Case {
        const char* what;
        std::vector<Present> presents;
        std::int64_t end;
        std::vector<Picture> frames;
        std::vector<int> delays;
    };
    const Case cases[] = {
        {"a picture presented again keeps its frame longer",
         {{kA, 0}, {kA, 100}, {kB, 200}},
         200,
         {kA, kB},
         {20, 20}},
        {"a frame replaced within the same hundredth is never seen",
         {{kA, 0}, {kB, 100}, {kC, 104}, {kD, 200}},
         200,
         {kA, kC, kD},
         {10, 10, 10}},
        {"a picture that comes back is a frame of its own",
         {{kA, 0}, {kB, 100}, {kA, 200}},
         200,
         {kA, kB, kA},
         {10, 10, 10}},
        {"a replacement that restores the picture before still takes its time",
         {{kA, 0}, {kB, 100}, {kA, 103}},
         300,
         {kA, kA},
         {10, 20}},
        {"delays follow the clock without drifting from it",
         {{kA, 0}, {kB, 33}, {kC, 67}, {kD, 100}, {kA, 133}},
         133,
         {kA, kB, kC, kD, kA},
         {3, 4, 3, 3, 3}},
        {"the last frame stays as long as it was shown",
         {{kA, 0}, {kB, 100}},
         5000,
         {kA, kB},
         {10, 490}},
        {"a lone frame", {{kC, 0}}, 0, {kC}, {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Gif gif = record(c.presents, c.end);
        ASSERT_EQ(gif.error, "");
        EXPECT_EQ(gif.width, 4);
        EXPECT_EQ(gif.height, 3);
        ASSERT_EQ(gif.frames.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(gif.frames[i].delay, c.delays[i]) << "frame " << i;
            EXPECT_EQ(gif.frames[i].picture.pixels, c.frames[i].pixels()) << "frame " << i;
        }
    }
}

// The first frame is stored whole, each later one as the smallest
// rectangle around what changed, down to a single pixel in a corner.
TEST_F(GifRecordingTest, LaterFramesStoreOnlyWhatChanged) {
    const Picture base{5, 4, 0xFFFFFF, {}};
    const Picture blue{5, 4, 0x0000FF, {}};
    struct Case {
        const char* what;
        Picture next;
        int left, top, width, height;
    };
    const Case cases[] = {
        {"the last pixel", {5, 4, 0xFFFFFF, {{19, 0}}}, 4, 3, 1, 1},
        {"the first pixel", {5, 4, 0xFFFFFF, {{0, 0}}}, 0, 0, 1, 1},
        {"two opposite corners", {5, 4, 0xFFFFFF, {{4, 0}, {15, 0}}}, 0, 0, 5, 4},
        {"a middle block", {5, 4, 0xFFFFFF, {{6, 0}, {13, 0}}}, 1, 1, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A different picture last, so that the case's frame is written.
        const Gif gif = record({{base, 0}, {c.next, 100}, {blue, 200}}, 200);
        ASSERT_EQ(gif.error, "");
        ASSERT_EQ(gif.frames.size(), 3u);
        EXPECT_EQ(gif.frames[0].width * gif.frames[0].height, 20);
        const auto& frame = gif.frames[1];
        EXPECT_EQ(frame.left, c.left);
        EXPECT_EQ(frame.top, c.top);
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.height);
        EXPECT_EQ(frame.picture.pixels, c.next.pixels());
    }

    // A frame that changes nothing (its picture replaced by the one before
    // within a hundredth) still holds its place with a single pixel.
    const Gif same = record({{base, 0}, {blue, 100}, {base, 104}, {blue, 200}}, 200);
    ASSERT_EQ(same.frames.size(), 3u);
    EXPECT_EQ(same.frames[1].width * same.frames[1].height, 1);
    EXPECT_EQ(same.frames[1].picture.pixels, base.pixels());
}

// Each frame's table holds the colours its rectangle uses, padded to a
// power of two; more than 256 are brought to the nearest of a fixed cube.
TEST_F(GifRecordingTest, ColourTablesHoldTheColoursUsed) {
    const Gif few = record({{kC, 0}}, 0);
    ASSERT_EQ(few.frames.size(), 1u);
    EXPECT_EQ(few.frames[0].colourCount, 4);
    EXPECT_EQ(few.frames[0].picture.pixels, kC.pixels());

    const Gif two = record({{kB, 0}}, 0);
    ASSERT_EQ(two.frames.size(), 1u);
    EXPECT_EQ(two.frames[0].colourCount, 2);

    Picture many{20, 15, 0, {}};
    for (int i = 0; i < 300; ++i) many.dots.push_back({i, static_cast<std::uint32_t>(i) << 8});
    many.dots.push_back({0, 0x123456});
    const Gif cube = record({{many, 0}}, 0);
    ASSERT_EQ(cube.frames.size(), 1u);
    EXPECT_EQ(cube.frames[0].colourCount, 256);
    // Red 0x12 is nearest level 0 of 6, green 0x34 level 1 of 7 (42) and
    // blue 0x56 level 2 of 6 (102); white stays white.
    EXPECT_EQ(cube.frames[0].picture.at(0, 0), 0x002A66u);
    many.dots.push_back({1, 0xFFFFFF});
    EXPECT_EQ(record({{many, 0}}, 0).frames[0].picture.at(1, 0), 0xFFFFFFu);
}

// The picture keeps the first frame's size: a wider frame is cut to it and
// a lower one leaves black below it.
TEST_F(GifRecordingTest, AFrameOfAnotherSizeIsCutToTheFirst) {
    const Picture wideAndLow{6, 2, 0x0000FF, {{5, 0xFF0000}, {6, 0x00FF00}}};
    const Gif gif = record({{kA, 0}, {wideAndLow, 100}}, 100);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.width, 4);
    EXPECT_EQ(gif.height, 3);
    const std::vector<std::uint32_t> expected = {
        0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF,  // the first row, cut at 4
        0x00FF00, 0x0000FF, 0x0000FF, 0x0000FF,  // the second
        0x000000, 0x000000, 0x000000, 0x000000,  // nothing of the frame here
    };
    EXPECT_EQ(gif.frames[1].picture.pixels, expected);
}

TEST_F(GifRecordingTest, NoFrameWritesNothingAndSaysSo) {
    const fs::path path = dir / "empty.gif";
    std::string error;
    auto recording = GifRecording::open(path.string(), error);
    ASSERT_TRUE(recording) << error;
    EXPECT_FALSE(recording->finish(1000, error));
    EXPECT_EQ(error, path.string() + ": no frame was shown, so nothing was recorded");
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(GifRecordingTest, AWriteThatFailsIsReported) {
    std::string error;
    auto recording = GifRecording::open("/dev/full", error);
    ASSERT_TRUE(recording) << error;
    std::vector<std::uint32_t> pixels = kA.pixels();
    EXPECT_FALSE(recording->addFrame(raster::Canvas{pixels.data(), 4, 3, 4}, 0, error));
    EXPECT_EQ(error, "/dev/full: No space left on device");
}

// Dropped unfinished, a recording leaves no file, and whatever had the
// name before keeps it.
TEST_F(GifRecordingTest, AnUnfinishedRecordingLeavesNothing) {
    std::string error;
    {
        auto recording = GifRecording::open((dir / "run.gif").string(), error);
        ASSERT_TRUE(recording) << error;
        for (int i = 0; i < 3; ++i) {
            std::vector<std::uint32_t> pixels = (i % 2 ? kA : kB).pixels();
            ASSERT_TRUE(recording->addFrame(raster::Canvas{pixels.data(), 4, 3, 4}, i * 100, error))
                << error;
        }
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace platform::test
