// Recordings are not made by the browser build: giflib is not there, and a
// page has no file to grow frame by frame. PLATFORM_RECORD stops the
// program before it starts, with one line, as any setting it cannot use.
#include "capture/gif_recording.h"

namespace platform {

std::unique_ptr<GifRecording> GifRecording::open(const std::string&, std::string& error) {
    error = "recordings are not made in the browser (record with the native build)";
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
