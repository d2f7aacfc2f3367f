// Writing captures as PNG files when libpng gives up part way: the error
// reaches the caller, and whatever the path held before is still there,
// with no temporary file left beside it. Fingerprints: the same line for
// the same pixels a capture writes, another for any one pixel changed, and
// their file started afresh by a run and added to after.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/fingerprint.h"
#include "capture/png_file.h"

namespace platform::test {
namespace {

// libpng refuses an image wider than a million pixels only once it is
// handed the header, after the file is open, so this drives writePng
// through libpng's error jump rather than through an early return. The
// layer did not make the file already at the path, so it must not remove
// or spoil it.
TEST(Capture, RefusedImageIsReportedAndLeavesTheOlderFileAlone) {
    const std::filesystem::path folder =
        ::testing::TempDir() + "platform-capture-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "capture.png").string();
    std::ofstream(path) << "an older capture";

    constexpr int kWidth = 1'000'001;
    std::vector<raster::Pixel> pixels(kWidth, 0x00FF8000);
    const raster::Canvas canvas{pixels.data(), kWidth, 1, kWidth};
    std::string error;
    EXPECT_FALSE(writePng(path, canvas, error));
    // libpng's own words follow the path, on the one line.
    EXPECT_TRUE(error.starts_with(path + ": ")) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    std::ifstream older(path);
    std::string text;
    std::getline(older, text);
    EXPECT_EQ(text, "an older capture");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
    std::filesystem::remove_all(folder);
}

// A 5 x 3 picture in a view of a larger buffer: an odd width, so that the
// last pixel of each row is a word of its own; rows 7 pixels apart, and the
// view two pixels in, so that memory around it is not the picture's.
struct SmallPicture {
    static constexpr int kStride = 7;
    std::vector<raster::Pixel> pixels = std::vector<raster::Pixel>(kStride * 5, 0x00102030);
    raster::Canvas view() { return raster::subCanvas(whole(), 1, 1, 6, 4); }
    raster::Canvas whole() { return {pixels.data(), kStride, 5, kStride}; }
    raster::Pixel& at(int x, int y) { return pixels[static_cast<std::size_t>(y * kStride + x)]; }
};

TEST(Fingerprint, TheSameForThePixelsACaptureWritesAndAnotherForAnyOneChanged) {
    SmallPicture original;
    const std::string line = fingerprintLine(original.view());
    EXPECT_TRUE(line.starts_with("5x3 ")) << line;
    EXPECT_EQ(line.size(), 4 + 16 + 1u) << line;
    struct Change {
        const char* what;
        int x, y;
        raster::Pixel bits;  // xored into the pixel
        bool sameLine;
    };
    const Change changes[] = {
        {"the top byte, which no capture writes", 3, 2, 0xFF000000, true},
        {"memory between the rows", 6, 2, 0x00FFFFFF, true},
        {"memory left of the view", 0, 1, 0x00000001, true},
        {"memory below the view", 2, 4, 0x00000001, true},
        {"blue of the first pixel", 1, 1, 0x00000001, false},
        {"green of a second pixel of a word", 2, 1, 0x00000100, false},
        {"red of a row's last, lone pixel", 5, 3, 0x00800000, false},
        {"a middle pixel's every channel", 3, 2, 0x00FFFFFF, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        SmallPicture picture;
        picture.at(change.x, change.y) ^= change.bits;
        EXPECT_EQ(fingerprintLine(picture.view()) == line, change.sameLine);
    }
    // The same pixels in a view of another size are another picture.
    SmallPicture wider;
    EXPECT_NE(fingerprintLine(raster::subCanvas(wider.whole(), 1, 1, 7, 4)).substr(4),
              line.substr(4));
}

TEST(Fingerprint, ARunStartsItsFileAfreshAndAddsALineAUse) {
    const std::filesystem::path folder =
        ::testing::TempDir() + "platform-fingerprint-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "prints.txt").string();
    std::ofstream(path) << "an earlier run's line\n";
    SmallPicture picture;
    FingerprintFiles files;
    std::string error;
    ASSERT_TRUE(files.add(path, picture.view(), error)) << error;
    picture.at(2, 2) = 0;
    ASSERT_TRUE(files.add(path, picture.view(), error)) << error;
    std::ifstream written(path);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    SmallPicture first;
    EXPECT_EQ(text, fingerprintLine(first.view()) + fingerprintLine(picture.view()));

    // A folder is refused with its path, and nothing is left beside it.
    EXPECT_FALSE(files.add(folder.string(), picture.view(), error));
    EXPECT_TRUE(error.starts_with(folder.string() + ": ")) << error;
    EXPECT_FALSE(files.start(folder.string(), error));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform::test
