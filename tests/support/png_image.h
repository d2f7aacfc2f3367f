// Pictures for the tests of what a program shows: the one picture type,
// and PNG files read and written through libpng's simplified interface
// (8-bit RGB; an alpha channel is dropped on reading).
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
    bool operator==(const Image&) const = default;
};

// An empty image when the file cannot be read.
Image readPng(const std::filesystem::path& file);
// False when the file cannot be written.
bool writePng(const Image& image, const std::filesystem::path& file);

}  // namespace testing_support
