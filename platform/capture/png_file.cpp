// PNG encoding through libpng, into an OutputFile: the image gets its final
// name only once all of it is written.
#include "capture/png_file.h"

#include <png.h>

#include <csetjmp>
#include <memory>
#include <vector>

#include "core/output_file.h"
#include "core/signals.h"

namespace platform {
namespace {

struct Destination {
    OutputFile* file;
    std::string error;  // what stopped the encoding, if anything did
};

// libpng's own error handler writes to standard error; the layer reports
// errors itself, as one line.
void recordError(png_structp png, png_const_charp message) {
    auto* destination = static_cast<Destination*>(png_get_error_ptr(png));
    if (destination->error.empty()) destination->error = message;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Nothing here may own memory when the jump leaves: the jump runs no
// destructors.
void writeBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* destination = static_cast<Destination*>(png_get_io_ptr(png));
    if (!destination->file->write(data, size, destination->error)) png_longjmp(png, 1);
}

void flushNothing(png_structp) {}

// libpng reports errors by longjmp; everything that needs releasing is
// owned outside the jump's reach.
bool encode(Destination& destination, raster::Canvas canvas, std::vector<png_byte>& row) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &destination, recordError, ignoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp's result means something only where it is tested on its own, so
    // the call is the whole condition of this if.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &destination, writeBytes, flushNothing);
    // Fast rather than small: a capture folder takes every frame of a run.
    // One filter, each pixel less the one left of it, instead of libpng
    // trying all five on every row: some three times faster on a grid's
    // frames, and no larger, since their rows are mostly runs of one colour.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width),
                 static_cast<png_uint_32>(canvas.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = canvas.top; y < canvas.bottom(); ++y) {
        const raster::Pixel* pixels = canvas.row(y) + canvas.left;
        for (int x = 0; x < canvas.width; ++x) {
            row[3 * x] = static_cast<png_byte>(pixels[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string& path, raster::Canvas canvas, std::string& error) {
    if (canvas.width <= 0 || canvas.height <= 0) {
        error = path + ": an image needs at least one pixel";
        return false;
    }
    auto file = OutputFile::open(path, error);
    if (!file) return false;
    setCaptureInProgress(file.get());
    Destination destination{file.get(), {}};
    std::vector<png_byte> row(static_cast<std::size_t>(canvas.width) * 3);
    const bool encoded = encode(destination, canvas, row);
    const bool written = encoded && file->commit(error);
    if (!encoded) {
        error = path + ": " +
                (destination.error.empty() ? "could not write the image" : destination.error);
        // A write error names the path already.
        if (destination.error.starts_with(path + ": ")) error = destination.error;
        file->abandon();
    }
    setCaptureInProgress(nullptr);
    return written;
}

}  // namespace platform
