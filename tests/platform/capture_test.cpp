// Writing captures as PNG files when libpng gives up part way: the error
// reaches the caller, and whatever the path held before is still there,
// with no temporary file left beside it.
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

}  // namespace
}  // namespace platform::test
