#include "raster/canvas.h"

#include <algorithm>

namespace raster {

Canvas subCanvas(Canvas canvas, int left, int top, int right, int bottom) {
    left = std::clamp(left, canvas.left, canvas.right());
    top = std::clamp(top, canvas.top, canvas.bottom());
    right = std::clamp(right, left, canvas.right());
    bottom = std::clamp(bottom, top, canvas.bottom());
    Canvas part = canvas;
    // An empty part has no first pixel to point at.
    part.pixels = right > left && bottom > top ? canvas.row(top) + left : nullptr;
    part.left = left;
    part.top = top;
    part.width = right - left;
    part.height = bottom - top;
    return part;
}

void fillRect(Canvas canvas, int left, int top, int right, int bottom, Pixel colour) {
    left = std::max(left, canvas.left);
    top = std::max(top, canvas.top);
    right = std::min(right, canvas.right());
    bottom = std::min(bottom, canvas.bottom());
    // A rectangle wholly left or right of the canvas, or inverted, is empty
    // once clipped, and its clipped right side would lie before its left.
    if (left >= right) return;
    for (int y = top; y < bottom; ++y) fillSpan(canvas.row(y), left, right, colour);
}

}  // namespace raster
