// Writing a canvas as an 8-bit RGB PNG file, for captures.
#pragma once

#include <string>

#include "raster/canvas.h"

namespace platform {

// False, with `error` saying why, when the file cannot be written. The
// file is written as output_file.h says: nothing under `path` is removed or
// replaced unless the whole image is written.
bool writePng(const std::string& path, raster::Canvas canvas, std::string& error);

}  // namespace platform
