// Recordings are not made by the browser build: giflib is not there, and a
// page has no file to grow frame by frame. PLATFORM_RECORD is refused with
// the settings (process/browser_limits.cpp), so nothing opens a recording;
// this file stands for capture/gif_recording.cpp so that what sends frames
// out (user32/frame_output.cpp) links as it does natively.
#include "capture/gif_recording.h"

namespace platform {

std::unique_ptr<GifRecording> GifRecording::open(const std::string&, std::string& error) {
    error = "no recordings in the browser build";
    return nullptr;
}

GifRecording::~GifRecording() = default;

bool GifRecording::addFrame(raster::Canvas, std::int64_t, std::string&) {
    return true;
}

bool GifRecording::finish(std::int64_t, std::string&) {
    return true;
}

}  // namespace platform
