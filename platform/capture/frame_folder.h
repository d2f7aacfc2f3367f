// The capture folder (PLATFORM_CAPTURE): every presented frame as
// frame-000001.png onwards, under names the layer chooses.
//
// A name already taken by a regular file (a frame of an earlier run) is
// written over, as output_file.h writes; one taken by anything else (a
// symbolic link, a folder, a device) is an error, never a target. Frames of
// an earlier, longer run that this run did not reach are left where they
// are, and named in one line at the end.
#pragma once

#include <string>

#include "raster/canvas.h"

namespace platform {

// Makes the folder if it is missing; false, with `error`, when it cannot
// be used.
bool prepareCaptureFolder(const std::string& folder, std::string& error);

// Writes frame `number`; false, with `error`, when it cannot.
bool saveFrame(const std::string& folder, unsigned number, raster::Canvas canvas,
               std::string& error);

// Which frames in the folder come after frame `count`, in words for one
// line; empty when none does.
std::string earlierFrames(const std::string& folder, unsigned count);

}  // namespace platform
