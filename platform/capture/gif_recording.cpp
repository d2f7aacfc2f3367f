// The animated GIF of a run, encoded by giflib into an OutputFile.
//
// A frame's delay is known only when the next different frame arrives, so
// the recording holds one frame back: the pending one, written with its
// delay once the picture changes or the run ends.
#include "capture/gif_recording.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "core/signals.h"

namespace platform {
namespace {

// The longest delay a GIF can give one frame, in hundredths of a second.
constexpr int kLongestDelay = 65535;
// What a lone frame's delay is when nothing else says.
constexpr int kDefaultDelay = 10;

// The hundredth of a second that a time in milliseconds falls in, rounded,
// so that delays add up to the clock's time and never drift from it.
std::int64_t hundredth(std::int64_t milliseconds) {
    return (milliseconds + 5) / 10;
}

bool endsWithGif(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".gif";
}

struct Rectangle {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The smallest rectangle holding every pixel that differs; empty when none
// does.
Rectangle changedRectangle(const std::vector<raster::Pixel>& before,
                           const std::vector<raster::Pixel>& after, int width, int height) {
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const raster::Pixel* a = before.data() + static_cast<std::size_t>(y) * width;
        const raster::Pixel* b = after.data() + static_cast<std::size_t>(y) * width;
        if (std::memcmp(a, b, sizeof(raster::Pixel) * width) == 0) continue;
        int first = 0;
        while (a[first] == b[first]) ++first;
        int last = width - 1;
        while (a[last] == b[last]) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// The colours of one frame's rectangle as a GIF colour table, and each
// pixel's index into it.
class Palette {
  public:
    // Indexes the rectangle's pixels into `indices`, row by row.
    void index(const std::vector<raster::Pixel>& pixels, int stride, Rectangle area,
               std::vector<GifPixelType>& indices) {
        colours_.clear();
        indices.resize(static_cast<std::size_t>(area.width) * area.height);
        bool cube = false;
        std::size_t out = 0;
        for (int y = area.top; y < area.top + area.height && !cube; ++y) {
            const raster::Pixel* row = pixels.data() + static_cast<std::size_t>(y) * stride;
            // Runs of one colour are the rule in these pictures, so a pixel
            // like the one before it needs no search.
            raster::Pixel previous = row[area.left] ^ 1;
            GifPixelType index = 0;
            for (int x = area.left; x < area.left + area.width; ++x) {
                if (row[x] != previous) {
                    previous = row[x];
                    const auto found = std::find(colours_.begin(), colours_.end(), previous);
                    if (found == colours_.end() && colours_.size() == 256) {
                        cube = true;
                        break;
                    }
                    if (found == colours_.end()) colours_.push_back(previous);
                    index = static_cast<GifPixelType>(
                        found == colours_.end() ? colours_.size() - 1 : found - colours_.begin());
                }
                indices[out++] = index;
            }
        }
        if (cube) indexIntoCube(pixels, stride, area, indices);
    }

    // A table for giflib, padded to the power of two a GIF needs; the
    // caller frees it.
    ColorMapObject* colourMap() const {
        int size = 2;
        while (size < static_cast<int>(colours_.size())) size *= 2;
        std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
        for (std::size_t i = 0; i < colours_.size(); ++i)
            entries[i] = GifColorType{static_cast<GifByteType>(colours_[i] >> 16),
                                      static_cast<GifByteType>(colours_[i] >> 8),
                                      static_cast<GifByteType>(colours_[i])};
        return GifMakeMapObject(size, entries.data());
    }

  private:
    // Six levels of red and blue and seven of green: 252 colours, each
    // pixel given the nearest.
    void indexIntoCube(const std::vector<raster::Pixel>& pixels, int stride, Rectangle area,
                       std::vector<GifPixelType>& indices) {
        colours_.clear();
        for (unsigned r = 0; r < 6; ++r)
            for (unsigned g = 0; g < 7; ++g)
                for (unsigned b = 0; b < 6; ++b)
                    colours_.push_back((r * 255 / 5) << 16 | (g * 255 / 6) << 8 | (b * 255 / 5));
        std::size_t out = 0;
        for (int y = area.top; y < area.top + area.height; ++y) {
            const raster::Pixel* row = pixels.data() + static_cast<std::size_t>(y) * stride;
            for (int x = area.left; x < area.left + area.width; ++x) {
                const unsigned r = ((row[x] >> 16 & 0xFF) * 5 + 127) / 255;
                const unsigned g = ((row[x] >> 8 & 0xFF) * 6 + 127) / 255;
                const unsigned b = ((row[x] & 0xFF) * 5 + 127) / 255;
                indices[out++] = static_cast<GifPixelType>((r * 7 + g) * 6 + b);
            }
        }
    }

    std::vector<raster::Pixel> colours_;
};

}  // namespace

std::unique_ptr<GifRecording> GifRecording::open(const std::string& path, std::string& error) {
    std::unique_ptr<GifRecording> recording(new GifRecording);
    recording->file_ = OutputFile::open(path, error);
    if (!recording->file_) return nullptr;
    // A terminal or a pipe may take a GIF under any name; a file named
    // otherwise is most likely a slip.
    if (*recording->file_->temporaryName() && !endsWithGif(path)) {
        error = path + ": a recording is a GIF; give the file a name ending in .gif";
        return nullptr;
    }
    setRecordingInProgress(recording->file_.get());
    return recording;
}

GifRecording::~GifRecording() {
    setRecordingInProgress(nullptr);
    if (gif_) {
        // giflib writes the file's end as it lets go; an abandoned
        // recording's end goes nowhere.
        file_->abandon();
        discarding_ = true;
        int ignored = 0;
        EGifCloseFile(gif_, &ignored);
    }
}

int GifRecording::writeBytes(GifFileType* gif, const GifByteType* data, int size) {
    auto* self = static_cast<GifRecording*>(gif->UserData);
    if (self->discarding_) return size;
    if (!self->file_->write(data, static_cast<std::size_t>(size), self->writeError_)) return 0;
    return size;
}

std::string GifRecording::failure(int giflibError) const {
    if (!writeError_.empty()) return writeError_;
    const char* text = GifErrorString(giflibError);
    return path() + ": " + (text ? text : "could not write the GIF");
}

bool GifRecording::writeHeader(std::string& error) {
    int code = 0;
    gif_ = EGifOpen(this, writeBytes, &code);
    if (!gif_) {
        error = failure(code);
        return false;
    }
    EGifSetGifVersion(gif_, true);
    // No global colour table: every frame brings its own.
    static const GifByteType loopForEver[3] = {1, 0, 0};
    if (EGifPutScreenDesc(gif_, width_, height_, 8, 0, nullptr) == GIF_ERROR ||
        EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, loopForEver) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        error = failure(gif_->Error);
        return false;
    }
    return true;
}

bool GifRecording::addFrame(raster::Canvas frame, std::int64_t time, std::string& error) {
    if (frame.width <= 0 || frame.height <= 0) return true;
    if (!gif_) {
        width_ = frame.width;
        height_ = frame.height;
        if (!writeHeader(error)) return false;
    }
    // The frame, cut or filled out to the recording's size.
    incoming_.assign(static_cast<std::size_t>(width_) * height_, 0);
    const int width = std::min(width_, frame.width);
    for (int y = 0; y < std::min(height_, frame.height); ++y)
        std::memcpy(incoming_.data() + static_cast<std::size_t>(y) * width_,
                    frame.row(frame.top + y) + frame.left, sizeof(raster::Pixel) * width);
    lastTime_ = time;

    const std::int64_t now = hundredth(time);
    if (pending_.empty() || now == pendingSince_) {
        // The first frame, or one that replaced the pending one before it
        // could be seen.
        if (pending_.empty()) pendingSince_ = now;
        pending_.swap(incoming_);
        return true;
    }
    if (incoming_ == pending_) return true;
    if (!writePending(static_cast<int>(std::min<std::int64_t>(now - pendingSince_, kLongestDelay)),
                      error))
        return false;
    pending_.swap(incoming_);
    pendingSince_ = now;
    return true;
}

bool GifRecording::writePending(int delay, std::string& error) {
    Rectangle area{0, 0, width_, height_};
    if (written_ > 0) {
        area = changedRectangle(shown_, pending_, width_, height_);
        // A frame that changes nothing still holds its place and its time.
        if (area.width == 0) area = {0, 0, 1, 1};
    }
    Palette palette;
    std::vector<GifPixelType> indices;
    palette.index(pending_, width_, area, indices);

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ColorMapObject* colours = palette.colourMap();
    bool ok =
        colours && EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR &&
        EGifPutImageDesc(gif_, area.left, area.top, area.width, area.height, false, colours) !=
            GIF_ERROR;
    GifFreeMapObject(colours);
    for (int y = 0; ok && y < area.height; ++y)
        ok = EGifPutLine(gif_, indices.data() + static_cast<std::size_t>(y) * area.width,
                         area.width) != GIF_ERROR;
    if (!ok) {
        error = failure(gif_->Error);
        return false;
    }
    ++written_;
    lastDelay_ = delay;
    shown_.swap(pending_);
    pending_.clear();
    return true;
}

bool GifRecording::finish(std::int64_t time, std::string& error) {
    // Until the file has its name, a signal must still find its temporary
    // file to remove.
    const bool finished = finishFile(time, error);
    setRecordingInProgress(nullptr);
    return finished;
}

bool GifRecording::finishFile(std::int64_t time, std::string& error) {
    if (pending_.empty()) {
        file_->abandon();
        error = path() + ": no frame was shown, so nothing was recorded";
        return false;
    }
    std::int64_t delay = hundredth(std::max(time, lastTime_)) - pendingSince_;
    if (delay < lastDelay_) delay = lastDelay_;
    if (delay <= 0) delay = kDefaultDelay;
    if (!writePending(static_cast<int>(std::min<std::int64_t>(delay, kLongestDelay)), error)) {
        file_->abandon();
        return false;
    }
    // giflib does not check the write of the file's last byte; the output
    // function keeps its error.
    int code = 0;
    const int closed = EGifCloseFile(gif_, &code);
    gif_ = nullptr;
    if (closed == GIF_ERROR || !writeError_.empty()) {
        error = failure(code);
        file_->abandon();
        return false;
    }
    return file_->commit(error);
}

}  // namespace platform
