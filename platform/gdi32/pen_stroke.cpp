/*
 * Draws a segment straight onto a framebuffer's canvas in the pen's colour, and declines every
 * request to extend a path.
 */
#include "gdi32/pen_stroke.h"

#include "raster/line.h"

namespace platform::gdi {

void strokeSegment(Framebuffer& target, const Pen& pen, POINT from, POINT to) {
    if (pen.style == PS_NULL) return;
    raster::drawLine(target.canvas(), {from.x, from.y}, {to.x, to.y},
                     raster::pixelFromColorref(pen.colour));
}

bool addLineToPath(DeviceContext&, POINT, POINT) { return false; }

}  // namespace platform::gdi
