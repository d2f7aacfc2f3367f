// Bitmaps for memory device contexts: CreateCompatibleBitmap's, each with
// pixels of its own, and the one-pixel monochrome bitmap that every memory
// device context starts with (shared, never freed, like a stock object).
//
// A bitmap is selected into at most one device context at a time (the
// default one into any number), and cannot be deleted while selected. A
// new colour bitmap is black. In a monochrome bitmap (one made compatible
// with a memory device context that still holds its default bitmap) every
// pixel drawn comes out white if it is white and black otherwise.
//
// The table of bitmaps is part of gdi32's state (gdi_state.h); a handle is
// a bitmap's place in it plus one, and the default bitmap has the first.
// A deleted bitmap leaves its place empty, so that its handle is refused
// from then on rather than given to another bitmap.
#pragma once

#include "gdi32/framebuffer.h"
#include "winapi.h"

namespace platform::gdi {

struct DeviceContext;

struct Bitmap {
    Framebuffer pixels;
    bool monochrome = false;
    bool stock = false;
    int selections = 0;
};

// The default bitmap, made on first use.
Bitmap& defaultBitmap();
// A new black bitmap of width x height pixels, made after the default one
// so that the default keeps the first handle.
HBITMAP createBitmap(int width, int height, bool monochrome);
// The bitmap behind a handle, or null when it is not one or was deleted.
Bitmap* findBitmap(const void* handle);
// DeleteObject's work for a bitmap handle: true when it is gone (or is the
// default one, which stays), false when it is unknown or still selected.
bool deleteBitmap(const void* handle);

// A new memory device context's first selection: the default bitmap.
void selectDefaultBitmap(DeviceContext& context);
// SelectObject's for a bitmap: the bitmap selected before, or null when
// the context takes no bitmap or this one is in use elsewhere.
HGDIOBJ selectBitmap(DeviceContext& context, HBITMAP handle);
// A memory device context going lets go of its bitmap.
void releaseBitmap(DeviceContext& context);

}  // namespace platform::gdi
