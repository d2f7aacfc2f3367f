#include "sdl2/sdl2_placement.h"

#include <algorithm>

namespace platform::sdl2 {
namespace {

// The room the client area has in the work area, in screen pixels.
int roomAcross(const Bounds& bounds) {
    return bounds.area.width - bounds.frame.left - bounds.frame.right;
}
int roomDown(const Bounds& bounds) {
    return bounds.area.height - bounds.frame.top - bounds.frame.bottom;
}

// One side of a client area that fits: empty stays empty, and a window
// keeps a pixel however little room there is.
int fittingSide(int wanted, int room, int zoom) {
    if (wanted <= 0) return wanted;
    return std::clamp(room / zoom, 1, wanted);
}

// Where a window of `size` centred on `centre` starts, within
// [start, start + room) if it can be.
int placeSide(int size, int centre, int start, int room) {
    const int at = centre - size / 2;
    return std::max(start, std::min(at, start + room - size));
}

}  // namespace

ClientSize fittingClient(ClientSize wanted, int zoom, const Bounds& bounds) {
    return {fittingSide(wanted.width, roomAcross(bounds), zoom),
            fittingSide(wanted.height, roomDown(bounds), zoom)};
}

int largestZoom(ClientSize own, int most, const Bounds& bounds) {
    // Half, rounded up: a side of one pixel still needs that pixel.
    const int across = (own.width + 1) / 2;
    const int down = (own.height + 1) / 2;
    for (int zoom = most; zoom > 1; --zoom)
        if (roomAcross(bounds) >= across * zoom && roomDown(bounds) >= down * zoom) return zoom;
    return 1;
}

ScreenPoint clientPlace(ClientSize client, int zoom, ScreenPoint centre, const Bounds& bounds) {
    const FrameExtents& frame = bounds.frame;
    const int width = std::max(client.width, 1) * zoom + frame.left + frame.right;
    const int height = std::max(client.height, 1) * zoom + frame.top + frame.bottom;
    return {placeSide(width, centre.x, bounds.area.x, bounds.area.width) + frame.left,
            placeSide(height, centre.y, bounds.area.y, bounds.area.height) + frame.top};
}

bool liesWithin(ScreenPoint client, int width, int height, const Bounds& bounds) {
    const ScreenArea& area = bounds.area;
    const FrameExtents& frame = bounds.frame;
    return client.x - frame.left >= area.x && client.y - frame.top >= area.y &&
           client.x + width + frame.right <= area.x + area.width &&
           client.y + height + frame.bottom <= area.y + area.height;
}

ScreenPoint centreOf(const ScreenArea& area) {
    return {area.x + area.width / 2, area.y + area.height / 2};
}

}  // namespace platform::sdl2
