/*
 * Turns frame numbers into file names and back, so that a run can write numbered PNG frames into
 * one folder and afterwards report those left from a longer run. The folder has to exist before a
 * frame is saved. No state is kept between calls: what is left over is worked out from the names
 * on disk.
 */
#include "capture/frame_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "capture/png_file.h"

namespace platform {
namespace {

std::string frameName(unsigned number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.png", number);
    return name;
}

// The number of a file named as the layer names frames, or 0.
unsigned frameNumber(const std::string& name) {
    constexpr std::string_view prefix = "frame-", suffix = ".png";
    // Six digits is the least the name format gives, not the most: frame 1000000 has seven and is
    // still accepted.
    if (name.size() < prefix.size() + 6 + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return 0;
    unsigned long number = 0;
    for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i) {
        // Tested before multiplying, so number stays at or below 4294967299, which the final
        // comparison then rejects as above UINT_MAX.
        if (name[i] < '0' || name[i] > '9' || number > UINT_MAX / 10) return 0;
        number = number * 10 + static_cast<unsigned>(name[i] - '0');
    }
    return number <= UINT_MAX ? static_cast<unsigned>(number) : 0;
}

}  // namespace

bool prepareCaptureFolder(const std::string& folder, std::string& error) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure || !std::filesystem::is_directory(folder)) {
        error = "cannot use folder " + folder + (failure ? ": " + failure.message() : "");
        return false;
    }
    return true;
}

bool saveFrame(const std::string& folder, unsigned number, raster::Canvas canvas,
               std::string& error) {
    const std::string path = folder + "/" + frameName(number);
    struct stat status {};
    // lstat looks at a link itself, not its target. A name that does not exist fails here and goes
    // on to be written.
    if (lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        error = path + (S_ISLNK(status.st_mode) ? ": is a symbolic link, not a frame"
                                                : ": is not a regular file, not a frame");
        return false;
    }
    return writePng(path, canvas, error);
}

std::string earlierFrames(const std::string& folder, unsigned count) {
    unsigned first = UINT_MAX, last = 0, left = 0;
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        const unsigned number = frameNumber(entry.path().filename().string());
        // Also drops foreign names, whose number is 0.
        if (number <= count) continue;
        ++left;
        first = std::min(first, number);
        last = std::max(last, number);
    }
    if (left == 0) return {};
    return std::to_string(left) + " frame" + (left == 1 ? "" : "s") +
           " of an earlier run left in " + folder + " (" + frameName(first) +
           (left == 1 ? "" : " to " + frameName(last)) + ")";
}

}  // namespace platform
