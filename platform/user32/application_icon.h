// The system's application icon (LoadIconA(NULL, IDI_APPLICATION)), which
// the layer draws itself: a turned grid on a rounded blue tile, the
// picture these programs are about.
//
// It is drawn with the layer's own rasterizer, once, in the sizes window
// systems commonly ask for (16, 24, 32, 48, 64 and 128 pixels), each drawn
// for its size rather than scaled, so that the small ones stay sharp. Other
// system icons have no pictures.
#pragma once

#include <vector>

#include "backend/backend.h"
#include "winapi.h"

namespace platform {

bool isApplicationIcon(HICON icon);

// Smallest first; the same images every time.
const std::vector<IconImage>& applicationIconImages();

}  // namespace platform
