// Memory device contexts, CreateCompatibleBitmap and BitBlt; the bitmaps
// themselves and their selections are bitmap.cpp's.
//
//   CreateCompatibleDC      a memory device context holding the default
//                           one-pixel monochrome bitmap; NULL, or any live
//                           device context, as the one it is compatible with
//   CreateCompatibleBitmap  a black bitmap of cx x cy pixels (a zero size
//                           gives one pixel), colour unless the context
//                           given is a memory one with its default bitmap
//   SelectObject            a bitmap goes into a memory device context only
//   DeleteDC                a memory device context; its selections are
//                           released, so that they can be deleted after it
//   BitBlt                  SRCCOPY copies the source's pixels (those inside
//                           its bitmap or window) to the destination, clipped
//                           to what the destination may draw on; BLACKNESS
//                           and WHITENESS fill; other operations fail
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/failures.h"
#include "core/handles.h"
#include "core/trace.h"
#include "gdi32/bitmap.h"
#include "gdi32/device_context.h"
#include "gdi32/gdi_objects.h"
#include "gdi32/gdi_state.h"

namespace platform::gdi {
namespace {

// Large enough for any screen, small enough that a wrong size cannot take
// the machine's memory.
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 26;

}  // namespace
}  // namespace platform::gdi

using namespace platform;

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    trace::Call call("CreateCompatibleDC");
    call.handle(hdc);
    if (failing(Operation::CreateCompatibleDC) || (hdc && !gdi::findDeviceContext(hdc)))
        return call.result(HDC{});
    const HDC created = gdi::createDeviceContext(gdi::defaultBitmap().pixels);
    gdi::DeviceContext& context = *gdi::findDeviceContext(created);
    context.memory = true;
    gdi::selectDefaultBitmap(context);
    return call.result(created);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    trace::Call call("CreateCompatibleBitmap");
    call.handle(hdc).integer(cx).integer(cy);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::CreateCompatibleBitmap) || !context || cx < 0 || cy < 0)
        return call.result(HBITMAP{});
    if (cx == 0 || cy == 0) cx = cy = 1;
    if (std::int64_t{cx} * cy > gdi::kMaxBitmapPixels) return call.result(HBITMAP{});
    const gdi::Bitmap* selected = gdi::findBitmap(context->bitmap);
    const bool monochrome = context->memory && selected && selected->monochrome;
    return call.result(gdi::createBitmap(cx, cy, monochrome));
}

BOOL WINAPI DeleteDC(HDC hdc) {
    trace::Call call("DeleteDC");
    call.handle(hdc);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::DeleteDC) || !context || !context->memory) return call.result(FALSE);
    gdi::releaseBitmap(*context);
    gdi::destroyDeviceContext(hdc);
    return call.result(TRUE);
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    trace::Call call("BitBlt");
    call.handle(hdc)
        .integer(x)
        .integer(y)
        .integer(cx)
        .integer(cy)
        .handle(hdcSrc)
        .integer(x1)
        .integer(y1)
        .hex(rop);
    gdi::DeviceContext* target = gdi::findDeviceContext(hdc);
    gdi::DeviceContext* source = gdi::findDeviceContext(hdcSrc);
    const bool fill = rop == BLACKNESS || rop == WHITENESS;
    if (failing(Operation::BitBlt) || !target || (rop != SRCCOPY && !fill) || (!fill && !source))
        return call.result(FALSE);
    if (cx <= 0 || cy <= 0) return call.result(TRUE);
    const raster::Canvas to = gdi::drawingCanvas(*target);
    // The part of the destination that is written: inside its canvas and,
    // for a copy, where the source has pixels.
    std::int64_t left = std::max<std::int64_t>(x, to.left);
    std::int64_t top = std::max<std::int64_t>(y, to.top);
    std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + cx, to.right());
    std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + cy, to.bottom());
    if (fill) {
        if (left < right && top < bottom)
            raster::fillRect(to, static_cast<int>(left), static_cast<int>(top),
                             static_cast<int>(right), static_cast<int>(bottom),
                             rop == WHITENESS ? raster::Pixel{0xFFFFFF} : raster::Pixel{0});
        gdi::noteDrawn(*target, left, top, right, bottom);
        return call.result(TRUE);
    }
    const raster::Canvas from = source->target->canvas();
    // The source's pixels are in device points, the destination's logical:
    // source = destination + d.
    const std::int64_t dx = std::int64_t{x1} + source->origin.x - x;
    const std::int64_t dy = std::int64_t{y1} + source->origin.y - y;
    left = std::max(left, from.left - dx);
    top = std::max(top, from.top - dy);
    right = std::min(right, from.right() - dx);
    bottom = std::min(bottom, from.bottom() - dy);
    if (left >= right || top >= bottom) return call.result(TRUE);
    const gdi::Bitmap* sourceBitmap = source->memory ? gdi::findBitmap(source->bitmap) : nullptr;
    const bool monochrome = sourceBitmap && sourceBitmap->monochrome;
    // Rows go through a copy, so that a source overlapping its destination
    // is read before it is written.
    std::vector<raster::Pixel> line(static_cast<std::size_t>(right - left));
    const bool bottomUp = source->target == target->target && dy < target->origin.y;
    for (std::int64_t i = 0; i < bottom - top; ++i) {
        const int row = static_cast<int>(bottomUp ? bottom - 1 - i : top + i);
        const raster::Pixel* in = from.row(static_cast<int>(row + dy)) + (left + dx);
        std::copy(in, in + line.size(), line.begin());
        if (monochrome)
            for (raster::Pixel& p : line) p = p == 0xFFFFFF ? 0xFFFFFF : 0;
        std::copy(line.begin(), line.end(), to.row(row) + left);
    }
    gdi::noteDrawn(*target, left, top, right, bottom);
    return call.result(TRUE);
}
