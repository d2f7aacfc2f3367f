// Reading a PNG capture back, for tests of what a program shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testing_support {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// An empty image when the file cannot be read.
Image readPng(const std::filesystem::path& file);

}  // namespace testing_support
