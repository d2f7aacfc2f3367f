// Reading an animated GIF back through giflib, for tests of recordings:
// each frame as a viewer shows it, with its delay and the rectangle it
// stored.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "png_image.h"

namespace testing_support {

struct GifFrame {
    int delay = 0;  // hundredths of a second
    // The rectangle the file stores for this frame.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int colourCount = 0;  // entries in the colour table the rectangle uses
    Image picture;        // the whole picture once this frame is drawn
};

struct Gif {
    int width = 0;
    int height = 0;
    bool loops = false;  // carries the looping extension
    std::vector<GifFrame> frames;
    std::string error;  // why the file could not be read; empty when it could
};

Gif readGif(const std::filesystem::path& file);

}  // namespace testing_support
