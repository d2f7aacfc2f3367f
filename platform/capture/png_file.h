// Writing a canvas as an 8-bit RGB PNG file, for captures.
#pragma once

#include <string>

#include "raster/canvas.h"

namespace platform {

// False, with `error` saying why, when the file cannot be written. A
// partly written file is removed.
bool writePng(const std::string& path, raster::Canvas canvas, std::string& error);

}  // namespace platform
