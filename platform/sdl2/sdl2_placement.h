// Where the desktop window goes and how large it may be, as arithmetic
// alone: the screen's work area (the screen less the panels the window
// manager keeps clear, _NET_WORKAREA on X11), the frame the manager draws
// around the window, the zoom and the client area the program wants.
//
// A window, frame and all, is kept within the work area: a client area
// that would not fit is cut down to the largest one that does at that
// zoom, as a user's resize would leave it, and the window is centred. A
// zoom is too large for the screen when less than half the program's own
// client area, each way, would fit at it; the same bound holds when the
// window is made and when the zoom changes later. A window shows its
// zoomed picture centred: a window whose size is no multiple of the zoom
// has the pixels left over split between its two sides.
#pragma once

#include "backend/backend.h"

namespace platform::sdl2 {

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The window manager's decorations on each side of the client area.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Assumed where the window manager does not say: the platform's own
// frame (8 pixels left, right and bottom, 31 on top), which is at least as
// wide as that of most managers.
constexpr FrameExtents kAssumedFrame{8, 8, 31, 8};

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

struct Bounds {
    ScreenArea area;
    FrameExtents frame;
};

// The largest client area no larger than `wanted` whose window, each pixel
// shown `zoom` times each way, fits within the work area with its frame;
// at least one pixel each way, as windows are, and a side `wanted` has
// empty stays empty.
ClientSize fittingClient(ClientSize wanted, int zoom, const Bounds& bounds);

// The largest zoom from 1 to `most` at which at least half of `own`, each
// way, fits; 1 where even that does not.
int largestZoom(ClientSize own, int most, const Bounds& bounds);

// Where the client area's top-left corner goes on the screen for the
// window, frame and all, to be centred on `centre`, moved as little as
// needed to lie within the work area (its top-left corner first, where it
// is larger).
ScreenPoint clientPlace(ClientSize client, int zoom, ScreenPoint centre, const Bounds& bounds);

// Whether a window whose client area, `width` x `height` pixels, starts at
// `client` lies wholly within the work area, frame and all.
bool liesWithin(ScreenPoint client, int width, int height, const Bounds& bounds);

// The work area's centre.
ScreenPoint centreOf(const ScreenArea& area);

// Where a client area's zoomed picture starts in a window `width` pixels
// wide (or high): the pixels left over, split between the two sides.
constexpr int pictureOffset(int width, int client, int zoom) {
    const int left = width - client * zoom;
    return left > 0 ? left / 2 : 0;
}

}  // namespace platform::sdl2
