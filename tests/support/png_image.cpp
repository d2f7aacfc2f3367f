/*
 * Converts between PNG files and Image through libpng's simplified interface: the png_image block
 * describes the picture, a packed RGB byte buffer carries it, and each three bytes there become
 * one 0x00RRGGBB word in Image, or the reverse.
 */
#include "png_image.h"

#include <png.h>

#include <cstring>

namespace testing_support {

Image readPng(const std::filesystem::path& file) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    Image image;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return image;
    png.format = PNG_FORMAT_RGB;
    // The buffer size comes from the width and height read from the header and from the format set
    // just above, so this must follow both: 4 x 2 pixels need 24 bytes.
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&png);
        return image;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = (std::uint32_t(bytes[3 * i]) << 16) |
                          (std::uint32_t(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
    return image;
}

bool writePng(const Image& image, const std::filesystem::path& file) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes;
    bytes.reserve(image.pixels.size() * 3);
    for (std::uint32_t pixel : image.pixels)
        for (int shift : {16, 8, 0}) bytes.push_back(static_cast<png_byte>(pixel >> shift));
    // A row stride of 0 means rows packed without padding, as the loop above laid them out.
    return png_image_write_to_file(&png, file.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

}  // namespace testing_support
