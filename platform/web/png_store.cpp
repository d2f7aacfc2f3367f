// PNG files without libpng, for the browser build: 8-bit RGB, rows
// unfiltered, the image data in zlib's stored (uncompressed) blocks. Larger
// than libpng's files, and as exact. Written into an OutputFile as the
// native writer does; in a page the file is then offered as a download.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/png_file.h"
#include "core/output_file.h"
#include "core/signals.h"

// clang-format off
EM_JS(void, web_offer_download, (const char* path, const void* data, int size), {
    data >>>= 0;  // the heap may reach past 2 GiB
    if (Module.page) Module.page.offerDownload(UTF8ToString(path), HEAPU8.slice(data, data + size));
});
// clang-format on

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    return table;
}

void putBig32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The CRC of a chunk's type and data, out[start] onwards, after them.
void putCrc(Bytes& out, std::size_t start) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = start; i < out.size(); ++i)
        crc = crcTable()[(crc ^ out[i]) & 0xFFu] ^ (crc >> 8);
    putBig32(out, crc ^ 0xFFFFFFFFu);
}

// The whole file, in memory, written once into memory of its size: the
// largest client's file is 768 MiB, and the heap has room for it once
// beside the framebuffer, not for copies of it.
Bytes encodePng(raster::Canvas canvas) {
    const auto width = static_cast<std::size_t>(canvas.width);
    const std::size_t rowBytes = 1 + 3 * width;  // filter 0, then R, G, B per pixel
    const std::size_t rawBytes = rowBytes * static_cast<std::size_t>(canvas.height);
    // zlib: header (deflate, 32 KB window, no dictionary, check bits), stored
    // blocks of at most 65535 bytes, each after 5 bytes of its own, and the
    // Adler-32 of the data.
    constexpr std::size_t kBlock = 65535;
    const std::size_t blocks = (rawBytes + kBlock - 1) / kBlock;
    const std::size_t zlibBytes = 2 + 5 * blocks + rawBytes + 4;
    constexpr std::size_t kChunk = 12;  // length, type and CRC
    Bytes png;
    png.reserve(8 + kChunk + 13 + kChunk + zlibBytes + kChunk);
    png.insert(png.end(), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});

    putBig32(png, 13);
    std::size_t start = png.size();
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    putBig32(png, static_cast<std::uint32_t>(canvas.width));
    putBig32(png, static_cast<std::uint32_t>(canvas.height));
    png.insert(png.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    putCrc(png, start);

    putBig32(png, static_cast<std::uint32_t>(zlibBytes));
    start = png.size();
    png.insert(png.end(), {'I', 'D', 'A', 'T', 0x78, 0x01});
    std::uint32_t a = 1, b = 0;
    std::size_t blockLeft = 0, rawLeft = rawBytes;
    // One byte of the image, after its block's header where a block starts.
    const auto put = [&](std::uint8_t byte) {
        if (blockLeft == 0) {
            blockLeft = std::min(rawLeft, kBlock);
            png.push_back(blockLeft == rawLeft ? 1 : 0);
            png.push_back(static_cast<std::uint8_t>(blockLeft));
            png.push_back(static_cast<std::uint8_t>(blockLeft >> 8));
            png.push_back(static_cast<std::uint8_t>(~blockLeft));
            png.push_back(static_cast<std::uint8_t>(~blockLeft >> 8));
        }
        --blockLeft;
        --rawLeft;
        png.push_back(byte);
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    };
    for (int y = canvas.top; y < canvas.bottom(); ++y) {
        put(0);
        const raster::Pixel* pixels = canvas.row(y) + canvas.left;
        for (std::size_t x = 0; x < width; ++x) {
            put(static_cast<std::uint8_t>(pixels[x] >> 16));
            put(static_cast<std::uint8_t>(pixels[x] >> 8));
            put(static_cast<std::uint8_t>(pixels[x]));
        }
    }
    putBig32(png, (b << 16) | a);
    putCrc(png, start);

    putBig32(png, 0);
    start = png.size();
    png.insert(png.end(), {'I', 'E', 'N', 'D'});
    putCrc(png, start);
    return png;
}

}  // namespace

bool writePng(const std::string& path, raster::Canvas canvas, std::string& error) {
    if (canvas.width <= 0 || canvas.height <= 0) {
        error = path + ": an image needs at least one pixel";
        return false;
    }
    const Bytes png = encodePng(canvas);
    auto file = OutputFile::open(path, error);
    if (!file) return false;
    setCaptureInProgress(file.get());
    const bool written = file->write(png.data(), png.size(), error) && file->commit(error);
    if (!written) file->abandon();
    setCaptureInProgress(nullptr);
    if (written) web_offer_download(path.c_str(), png.data(), static_cast<int>(png.size()));
    return written;
}

}  // namespace platform
