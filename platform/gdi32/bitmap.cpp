// The table of bitmaps and their selections into memory device contexts.
// It reads and sets a context's fields but calls nothing of the contexts'
// own, so that device_context.cpp (SelectObject), gdi_objects.cpp
// (DeleteObject) and memory_dc.cpp all call down into it and it calls none
// of them back.
#include "gdi32/bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "core/handles.h"
#include "gdi32/device_context.h"
#include "gdi32/gdi_state.h"

namespace platform::gdi {
namespace {

constexpr std::uint32_t kDefaultBitmapIndex = 1;

std::vector<std::unique_ptr<Bitmap>>& bitmaps() {
    return gdiState().bitmaps;
}

HBITMAP addBitmap(int width, int height, bool monochrome, bool stock) {
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->pixels.resize(width, height);
    bitmap->pixels.fillAll(0);
    bitmap->monochrome = monochrome;
    bitmap->stock = stock;
    bitmaps().push_back(std::move(bitmap));
    return makeHandle<HBITMAP>(HandleKind::Bitmap, static_cast<std::uint32_t>(bitmaps().size()));
}

void point(DeviceContext& context, HBITMAP handle, Bitmap& bitmap) {
    context.bitmap = handle;
    context.target = &bitmap.pixels;
    // The canvas kept is of the bitmap before; generations start at 1.
    context.canvasGeneration = 0;
}

}  // namespace

Bitmap& defaultBitmap() {
    if (bitmaps().empty()) addBitmap(1, 1, true, true);
    return *bitmaps()[kDefaultBitmapIndex - 1];
}

HBITMAP createBitmap(int width, int height, bool monochrome) {
    // The default bitmap has the first handle, so it is made before any
    // other, also when a bitmap is asked for before any memory context.
    defaultBitmap();
    return addBitmap(width, height, monochrome, false);
}

Bitmap* findBitmap(const void* handle) {
    if (handleKind(handle) != HandleKind::Bitmap) return nullptr;
    const std::uint32_t index = handleIndex(handle);
    if (index == 0 || index > bitmaps().size()) return nullptr;
    return bitmaps()[index - 1].get();
}

bool deleteBitmap(const void* handle) {
    Bitmap* bitmap = findBitmap(handle);
    if (!bitmap) return false;
    if (bitmap->stock) return true;
    if (bitmap->selections > 0) return false;
    bitmaps()[handleIndex(handle) - 1].reset();
    return true;
}

void selectDefaultBitmap(DeviceContext& context) {
    Bitmap& bitmap = defaultBitmap();
    ++bitmap.selections;
    point(context, makeHandle<HBITMAP>(HandleKind::Bitmap, kDefaultBitmapIndex), bitmap);
}

HGDIOBJ selectBitmap(DeviceContext& context, HBITMAP handle) {
    Bitmap* bitmap = findBitmap(handle);
    if (!context.memory || !bitmap) return nullptr;
    if (context.bitmap == handle) return handle;
    if (!bitmap->stock && bitmap->selections > 0) return nullptr;
    const HBITMAP previous = context.bitmap;
    if (Bitmap* old = findBitmap(previous)) --old->selections;
    ++bitmap->selections;
    point(context, handle, *bitmap);
    return previous;
}

void releaseBitmap(DeviceContext& context) {
    if (Bitmap* bitmap = findBitmap(context.bitmap)) --bitmap->selections;
    context.bitmap = nullptr;
}

}  // namespace platform::gdi
