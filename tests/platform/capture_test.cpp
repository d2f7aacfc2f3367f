// Writing captures as PNG files when libpng gives up part way: the error
// reaches the caller and no partial file is left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/png_file.h"

namespace platform::test {
namespace {

// libpng refuses an image wider than a million pixels only once it is
// handed the header, after the file is open, so this drives writePng
// through libpng's error jump rather than through an early return. A file
// already at the path must not survive either, since it would pass for the
// capture.
TEST(Capture, RefusedImageIsReportedAndLeavesNoFile) {
    const std::string path =
        ::testing::TempDir() + "platform-capture-" + std::to_string(getpid()) + ".png";
    std::ofstream(path) << "an older capture";

    constexpr int kWidth = 1'000'001;
    std::vector<raster::Pixel> pixels(kWidth, 0x00FF8000);
    const raster::Canvas canvas{pixels.data(), kWidth, 1, kWidth};
    std::string error;
    EXPECT_FALSE(writePng(path, canvas, error));
    EXPECT_EQ(error, path + ": could not write the image");
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace platform::test
