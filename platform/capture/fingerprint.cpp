// The hash reads each row as 64-bit words of two pixels, masked to the bytes
// a capture writes, in eight independent lanes, so that the multiplications
// of one word do not wait for the word before. Each step of a lane is one
// to one both in the lane's value and in the word, and the lanes' sum and
// the final mixing are one to one in each lane: that is why one changed
// pixel can never give the same hash.
#include "capture/fingerprint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/output_file.h"
#include "core/signals.h"

namespace platform {
namespace {

constexpr std::uint64_t kTwoPixels = 0x00FFFFFF00FFFFFFull;
constexpr std::uint64_t kOneByOne = 0x9E3779B97F4A7C15ull;  // odd, so multiplying is one to one
constexpr int kLanes = 8;

std::uint64_t rotated(std::uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

std::uint64_t step(std::uint64_t lane, std::uint64_t word) {
    lane = (lane + word) * kOneByOne;
    return lane ^ (lane >> 32);
}

std::uint64_t twoPixels(const raster::Pixel* pixels) {
    std::uint64_t word;
    std::memcpy(&word, pixels, sizeof word);
    return word & kTwoPixels;
}

}  // namespace

std::uint64_t pixelHash(raster::Canvas canvas) {
    std::uint64_t lanes[kLanes];
    for (int i = 0; i < kLanes; ++i) lanes[i] = kOneByOne * static_cast<std::uint64_t>(i + 1);
    for (int y = canvas.top; y < canvas.bottom(); ++y) {
        const raster::Pixel* pixels = canvas.row(y) + canvas.left;
        int x = 0;
        for (; x + 2 * kLanes <= canvas.width; x += 2 * kLanes)
            for (int i = 0; i < kLanes; ++i)
                lanes[i] = step(lanes[i], twoPixels(pixels + x + 2 * i));
        // The rest of the row in the first lane, a last odd pixel as a word
        // of its own.
        for (; x + 2 <= canvas.width; x += 2) lanes[0] = step(lanes[0], twoPixels(pixels + x));
        if (x < canvas.width) lanes[0] = step(lanes[0], pixels[x] & 0x00FFFFFFu);
    }
    std::uint64_t hash = 0;
    for (int i = 0; i < kLanes; ++i) hash += rotated(lanes[i], 8 * i + 1);
    hash ^= hash >> 29;
    hash *= kOneByOne;
    return hash ^ (hash >> 32);
}

std::string fingerprintLine(raster::Canvas canvas) {
    char line[64];
    std::snprintf(line, sizeof line, "%dx%d %016llx\n", canvas.width, canvas.height,
                  static_cast<unsigned long long>(pixelHash(canvas)));
    return line;
}

bool FingerprintFiles::start(const std::string& path, std::string& error) {
    auto file = OutputFile::open(path, error);
    if (!file || !file->commit(error)) return false;
    started_.push_back(path);
    return true;
}

bool FingerprintFiles::add(const std::string& path, raster::Canvas canvas, std::string& error) {
    return addLine(path, fingerprintLine(canvas), error);
}

bool FingerprintFiles::addLine(const std::string& path, const std::string& line,
                               std::string& error) {
    const bool started = std::find(started_.begin(), started_.end(), path) != started_.end();
    auto file = started ? OutputFile::openAtEnd(path, error) : OutputFile::open(path, error);
    if (!file) return false;
    setCaptureInProgress(file.get());
    const bool written = file->write(line.data(), line.size(), error) && file->commit(error);
    setCaptureInProgress(nullptr);
    if (written && !started) started_.push_back(path);
    return written;
}

}  // namespace platform
