// Drawing objects: stock objects, solid brushes and pens, and the table
// that hands out their handles.
//
// Stock objects live for the whole process and are never freed; deleting
// one is harmless. A created object is freed by DeleteObject unless it is
// selected into a device context, in which case the deletion fails, the
// object stays usable there and goes with the process. Unknown handles are
// refused, never followed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winapi.h"

namespace platform::gdi {

struct Brush {
    COLORREF colour = 0;
    bool hollow = false;  // NULL_BRUSH paints nothing
};

struct Pen {
    int style = PS_SOLID;
    int width = 1;  // in pixels; 0 means one pixel
    COLORREF colour = 0;
};

// findBrush and findPen, the look-ups of objects by handle, are in
// gdi_state.h, beside the table.

// Selection counts: an object selected into any device context cannot be
// deleted.
void markSelected(HGDIOBJ handle);
void markDeselected(HGDIOBJ handle);

// Frees a brush the layer owns (a class background brush) the way
// DeleteObject would, without a trace line.
bool deleteObject(HGDIOBJ handle);

// Created objects not yet freed, so that a leak shows in tests.
std::size_t liveObjectCount();

HGDIOBJ stockObject(int index);

}  // namespace platform::gdi
