// Pictures for the window tests: xwd's dump of a window, and where and how
// two pictures differ. Only what Xvfb produces is read: xwd's ZPixmap at 32
// bits per pixel with 8-bit colour masks.
#include <algorithm>
#include <bit>
#include <sstream>

#include "x_session.h"

namespace window_test {
namespace {

// xwd writes its header as big-endian 32-bit fields, in this order.
enum XwdField {
    // Each name's value is its field's index, so the order is the layout: kRedMask is 14 and is
    // read from byte 56.
    kHeaderSize,
    kFileVersion,
    kPixmapFormat,
    kPixmapDepth,
    kPixmapWidth,
    kPixmapHeight,
    kXOffset,
    kByteOrder,
    kBitmapUnit,
    kBitmapBitOrder,
    kBitmapPad,
    kBitsPerPixel,
    kBytesPerLine,
    kVisualClass,
    kRedMask,
    kGreenMask,
    kBlueMask,
    kBitsPerRgb,
    kColormapEntries,
    kColourCount,
    // More than the names above: the five fields after kColourCount are read but not used, and a
    // dump under 100 bytes is refused.
    kFieldCount = 25,
};
constexpr std::size_t kColourEntrySize = 12;
constexpr std::uint32_t kZPixmap = 2;
constexpr std::uint32_t kLsbFirst = 0;

// The caller must have checked that four bytes exist at this offset. The cast to an unsigned byte
// matters: where char is signed, 0xFF would otherwise extend its sign over the bytes already
// gathered.
std::uint32_t bigEndian(const std::string& data, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(data[at + i]);
    return value;
}

// Takes the last byte first, so bytes 11 22 33 00 give 0x00332211. The unsigned index is tested
// before it is decremented, which ends the loop after 0.
std::uint32_t littleEndian(const std::string& data, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<std::uint8_t>(data[at + i]);
    return value;
}

// With mask 0x00FF00, pixel 0x123456 gives 0x34. The mask must not be zero, since the shift would
// then be 32; fromXwd checks the masks first.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask) {
    return (pixel & mask) >> std::countr_zero(mask);
}

// Turns a dump into rows of 0xRRGGBB pixels without padding, or returns an empty image for a
// format it does not read.
Image fromXwd(const std::string& data) {
    if (data.size() < kFieldCount * 4) return {};
    std::uint32_t field[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i)
        field[i] = bigEndian(data, 4 * static_cast<std::size_t>(i));
    const std::uint32_t masks[3] = {field[kRedMask], field[kGreenMask], field[kBlueMask]};
    // Eight bits a channel is what lets the three be packed at shifts 16, 8 and 0 below without
    // overlapping.
    for (std::uint32_t mask : masks)
        if (std::popcount(mask) != 8) return {};
    if (field[kPixmapFormat] != kZPixmap || field[kBitsPerPixel] != 32) return {};
    Image image;
    image.width = static_cast<int>(field[kPixmapWidth]);
    image.height = static_cast<int>(field[kPixmapHeight]);
    // The header's own size is used, not 100, because the window's name follows the fixed fields.
    // With a header of 107 bytes and 256 colours, the pixels start at 107 + 3072 = 3179.
    const std::size_t start = field[kHeaderSize] + field[kColourCount] * kColourEntrySize;
    const std::size_t line = field[kBytesPerLine];
    if (data.size() < start + line * image.height) return {};
    image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Rows are stepped by the dump's bytes per line, which may include padding after the
            // last pixel.
            const std::size_t at = start + line * y + 4 * static_cast<std::size_t>(x);
            const std::uint32_t pixel =
                field[kByteOrder] == kLsbFirst ? littleEndian(data, at) : bigEndian(data, at);
            image.pixels.push_back(channel(pixel, masks[0]) << 16 | channel(pixel, masks[1]) << 8 |
                                   channel(pixel, masks[2]));
        }
    }
    return image;
}

}  // namespace

// The window is an id as xwd takes it, or "-root" for the whole screen. A failed run gives an
// empty image.
Image screenshot(const XServer& server, const std::string& window) {
    const ToolRun dump = runTool(
        server, window == "-root" ? std::vector<std::string>{"xwd", "-silent", "-root"}
                                  : std::vector<std::string>{"xwd", "-silent", "-id", window});
    if (dump.exitCode != 0) return {};
    return fromXwd(dump.output);
}

// Searches top to bottom, then left to right, and returns the first exact match. A part larger
// than the whole never enters the loops.
std::optional<Place> find(const Image& whole, const Image& part) {
    if (part.width == 0 || part.height == 0) return std::nullopt;
    const auto row = [](const Image& image, int x, int y) {
        return image.pixels.data() + static_cast<std::size_t>(y) * image.width + x;
    };
    for (int top = 0; top + part.height <= whole.height; ++top) {
        for (int left = 0; left + part.width <= whole.width; ++left) {
            // Most places differ at once, on the first row.
            bool same = true;
            for (int y = 0; same && y < part.height; ++y)
                same = std::equal(row(part, 0, y), row(part, 0, y) + part.width,
                                  row(whole, left, top + y));
            if (same) return Place{left, top};
        }
    }
    return std::nullopt;
}

// The presenter tests compare against the exact word "same". Two empty images also count as the
// same.
std::string difference(const Image& actual, const Image& expected) {
    std::ostringstream text;
    if (actual.width != expected.width || actual.height != expected.height) {
        text << "size " << actual.width << " x " << actual.height << ", expected " << expected.width
             << " x " << expected.height;
        return text.str();
    }
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i)
        if (actual.pixels[i] != expected.pixels[i] && differing++ == 0) first = i;
    if (differing == 0) return "same";
    // The index becomes a column and a row: 405 at width 200 is (5, 2). Hex is switched on only
    // after these decimal numbers.
    text << differing << " pixels differ, the first at (" << first % actual.width << ", "
         << first / actual.width << "): " << std::hex << actual.pixels[first] << " instead of "
         << expected.pixels[first];
    return text.str();
}

// Repeats each pixel as a square block: at zoom 3, columns 6 to 8 all read source column 2.
Image zoomed(const Image& image, int zoom) {
    Image out;
    out.width = image.width * zoom;
    out.height = image.height * zoom;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<std::size_t>(y) * out.width + x] =
                image.pixels[static_cast<std::size_t>(y / zoom) * image.width + x / zoom];
    return out;
}

Image cropped(const Image& image, Place corner, int width, int height) {
    Image out;
    // Cut to what lies right of the corner: 20 wanted at x 90 of 100 gives 10. The inner max keeps
    // the clamp's upper bound from falling below zero.
    out.width = std::clamp(width, 0, std::max(0, image.width - corner.x));
    out.height = std::clamp(height, 0, std::max(0, image.height - corner.y));
    for (int y = 0; y < out.height; ++y) {
        const auto row = image.pixels.begin() +
                         static_cast<std::ptrdiff_t>(corner.y + y) * image.width + corner.x;
        out.pixels.insert(out.pixels.end(), row, row + out.width);
    }
    return out;
}

}  // namespace window_test
