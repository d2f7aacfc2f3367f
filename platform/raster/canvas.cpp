#include "raster/canvas.h"

#include <algorithm>

namespace raster {

void fillRect(Canvas canvas, int left, int top, int right, int bottom, Pixel colour) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, canvas.width);
    bottom = std::min(bottom, canvas.height);
    for (int y = top; y < bottom; ++y)
        std::fill(canvas.row(y) + left, canvas.row(y) + right, colour);
}

}  // namespace raster
