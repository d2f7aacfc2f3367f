// Pictures as text, so that an expected picture reads as a picture and a
// failed comparison shows where a pixel is wrong: one character a pixel,
// each row ending in a newline. A key names the character of each colour
// meant to appear; any other colour prints as '?'.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace testing_support {

struct AsciiKey {
    std::uint32_t colour;  // 0x00RRGGBB
    char symbol;
};

// The width x height pixels that pixelAt(x, y) gives, for x and y from 0.
template <typename PixelAt>
std::string asciiPicture(int width, int height, PixelAt&& pixelAt,
                         std::initializer_list<AsciiKey> key) {
    std::string text;
    text.reserve(static_cast<std::size_t>(width + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixelAt(x, y);
            char symbol = '?';
            for (const AsciiKey& k : key)
                if (k.colour == pixel) {
                    symbol = k.symbol;
                    break;
                }
            text += symbol;
        }
        text += '\n';
    }
    return text;
}

// Rows written one string each, joined into the form asciiPicture gives.
inline std::string asciiRows(std::initializer_list<std::string_view> rows) {
    std::string text;
    for (std::string_view row : rows) {
        text += row;
        text += '\n';
    }
    return text;
}

// The size of the picture that text in that form shows.
struct AsciiSize {
    int width = 0;
    int height = 0;
};
inline AsciiSize asciiSize(std::string_view text) {
    const std::size_t row = text.find('\n');
    if (row == std::string_view::npos) return {};
    return {static_cast<int>(row), static_cast<int>(text.size() / (row + 1))};
}

}  // namespace testing_support
