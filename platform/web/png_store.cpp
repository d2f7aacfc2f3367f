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

// A chunk: length, type, data, and the CRC of type and data.
void putChunk(Bytes& out, const char type[5], const Bytes& data) {
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = start; i < out.size(); ++i)
        crc = crcTable()[(crc ^ out[i]) & 0xFFu] ^ (crc >> 8);
    putBig32(out, crc ^ 0xFFFFFFFFu);
}

// The whole file, in memory.
Bytes encodePng(raster::Canvas canvas) {
    const auto width = static_cast<std::size_t>(canvas.width);
    Bytes raw;  // each row: filter 0, then R, G, B per pixel
    raw.reserve((1 + 3 * width) * static_cast<std::size_t>(canvas.height));
    for (int y = canvas.top; y < canvas.bottom(); ++y) {
        raw.push_back(0);
        const raster::Pixel* pixels = canvas.row(y) + canvas.left;
        for (std::size_t x = 0; x < width; ++x) {
            raw.push_back(static_cast<std::uint8_t>(pixels[x] >> 16));
            raw.push_back(static_cast<std::uint8_t>(pixels[x] >> 8));
            raw.push_back(static_cast<std::uint8_t>(pixels[x]));
        }
    }
    // zlib: header (deflate, 32 KB window, no dictionary, check bits), stored
    // blocks of at most 65535 bytes, the Adler-32 of the data.
    Bytes zlib{0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + length == raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<std::uint8_t>(length));
        zlib.push_back(static_cast<std::uint8_t>(length >> 8));
        zlib.push_back(static_cast<std::uint8_t>(~length));
        zlib.push_back(static_cast<std::uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(zlib, (b << 16) | a);

    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBig32(header, static_cast<std::uint32_t>(canvas.width));
    putBig32(header, static_cast<std::uint32_t>(canvas.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", zlib);
    putChunk(png, "IEND", {});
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
