// Bitmaps for memory device contexts: CreateCompatibleBitmap's, each with
// pixels of its own, and the one-pixel monochrome bitmap that every memory
// device context starts with (shared, never freed, like a stock object).
//
// A bitmap is selected into at most one device context at a time (the
// default one into any number), and cannot be deleted while selected. A
// new colour bitmap is black. In a monochrome bitmap (one made compatible
// with a memory device context that still holds its default bitmap) every
// pixel drawn comes out white if it is white and black otherwise.
#pragma once

#include "gdi32/framebuffer.h"
#include "winapi.h"

namespace platform::gdi {

struct DeviceContext;

struct Bitmap {
    Framebuffer pixels;
    bool monochrome = false;
    bool stock = false;
    bool alive = true;
    int selections = 0;
};

// The live bitmap behind a handle, or null.
Bitmap* findBitmap(const void* handle);
// DeleteObject's work for a bitmap handle.
bool deleteBitmap(const void* handle);
// SelectObject's for a bitmap: the bitmap selected before, or null when
// the context takes no bitmap or this one is in use elsewhere.
HGDIOBJ selectBitmap(DeviceContext& context, HBITMAP handle);

}  // namespace platform::gdi
