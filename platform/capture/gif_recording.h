// An animated GIF of presented frames (the recording of PLATFORM_RECORD),
// written through giflib. It knows nothing of windows: the layer hands it
// each frame with the time it was presented (user32/frame_output.cpp).
//
// Each frame is shown for as long as it was on the screen: its delay is
// the time on the backend's clock from its present to the next present
// that changed the picture, in hundredths of a second, which is all a GIF
// can say. A present that shows the same pixels as the one before only
// keeps that frame longer, and one replaced within the same hundredth is
// never seen and left out. The last frame keeps the rhythm of the ones
// before it unless it stayed up longer. The GIF loops for ever.
//
// The picture is the size of the first frame; a later frame of another
// size is cut to it, and what it does not cover is black. The first frame
// is stored whole, every later one as the rectangle that changed, each with
// a colour table of just the colours that rectangle uses (a rectangle of
// more than 256 colours is reduced to a fixed 252-colour cube, which these
// programs never need). The file is written as output_file.h says:
// nothing carries its name until finish() has written all of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/output_file.h"
#include "raster/canvas.h"

struct GifFileType;

namespace platform {

class GifRecording {
  public:
    // Null, with `error` one line naming the path, when the path cannot be
    // written or does not name a GIF.
    static std::unique_ptr<GifRecording> open(const std::string& path, std::string& error);
    // Abandons the file unless finish() gave it its name.
    ~GifRecording();
    GifRecording(const GifRecording&) = delete;
    GifRecording& operator=(const GifRecording&) = delete;

    const std::string& path() const { return file_->path(); }
    // The frames the GIF holds so far, the one still waiting for its delay
    // included.
    unsigned frameCount() const { return written_ + (pending_.empty() ? 0u : 1u); }

    // A frame presented at `time` (milliseconds on the backend's clock).
    // False, with `error`, when the file cannot be written.
    bool addFrame(raster::Canvas frame, std::int64_t time, std::string& error);
    // Writes the last frame, as shown until `time`, and the end of the
    // file, and gives it its name. A recording that was never given a frame
    // writes nothing and says so in `error`, returning false.
    bool finish(std::int64_t time, std::string& error);

  private:
    GifRecording() = default;

    bool finishFile(std::int64_t time, std::string& error);
    bool writePending(int delay, std::string& error);
    bool writeHeader(std::string& error);
    // Why giflib stopped: the write's own error when there was one.
    std::string failure(int giflibError) const;

    std::unique_ptr<OutputFile> file_;
    std::string writeError_;      // the last failed write, as OutputFile said it
    GifFileType* gif_ = nullptr;  // opened with the first frame
    bool discarding_ = false;     // the file is abandoned: giflib's last bytes go nowhere
    int width_ = 0;
    int height_ = 0;
    unsigned written_ = 0;
    int lastDelay_ = 0;  // hundredths of a second
    // What the GIF shows after the frames written so far, and the frame
    // presented since, still waiting for its delay, with the hundredth it
    // came in.
    std::vector<raster::Pixel> shown_;
    std::vector<raster::Pixel> pending_;
    std::vector<raster::Pixel> incoming_;
    std::int64_t pendingSince_ = 0;
    std::int64_t lastTime_ = 0;

    // giflib's output function: everything it encodes goes to file_.
    static int writeBytes(GifFileType* gif, const unsigned char* data, int size);
};

}  // namespace platform
