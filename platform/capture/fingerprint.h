// The fingerprint of a picture: its size and a 64-bit hash of exactly the
// pixels a capture of it writes (each pixel's red, green and blue; the top
// byte of a pixel, which no capture writes, is left out, as is any memory
// between the rows). Equal pictures give equal lines; a picture with one
// pixel changed always gives another line. It lets a run that only has to
// say whether two pictures are the same skip the PNG encoding: a grid's
// frame costs some 0.1 ms to hash, about what reading its pixels from
// memory costs, against some 4 ms to capture.
//
// The lines go to a file one at a time: the first line a run gives a path
// starts that file afresh, written as captures are (output_file.h), and
// each later one is added at its end. The hash is of this machine's words,
// for comparing runs here, not a format to keep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/canvas.h"

namespace platform {

std::uint64_t pixelHash(raster::Canvas canvas);

// "WxH HASH", the hash as 16 hexadecimal digits, and a newline.
std::string fingerprintLine(raster::Canvas canvas);

// The fingerprint files of one run and which of them it has started (the
// judge step's files of lines are kept so too).
class FingerprintFiles {
  public:
    // Adds the canvas's line to the file at `path`; false, with `error`
    // ("PATH: reason"), when it cannot.
    bool add(const std::string& path, raster::Canvas canvas, std::string& error);
    // Adds a line of any kind, written as a fingerprint's.
    bool addLine(const std::string& path, const std::string& line, std::string& error);
    // Starts the file at `path` with no lines yet, so that a path that
    // cannot be written is known before the first frame.
    bool start(const std::string& path, std::string& error);

  private:
    std::vector<std::string> started_;
};

}  // namespace platform
