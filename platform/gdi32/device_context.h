// Device contexts: what drawing goes into and with what.
//
// Every window has its own device context for its whole life, as with
// CS_OWNDC: the selected pen and brush, the current position, the fill
// mode and the viewport origin persist from paint to paint. A new one has
// the black one-pixel pen, the white brush, ALTERNATE filling, the position
// (0, 0) and the origin (0, 0).
//
// Drawing calls take logical coordinates: a device point is the logical
// one plus the viewport origin (SetViewportOrgEx). The context's drawing
// canvas is its pixels with that origin, so everything drawn through it
// lands where the origin puts it and is clipped as it would be at (0, 0);
// the clip and the framebuffer stay in device coordinates. A path keeps
// logical points and is drawn at the origin the context has then.
//
// During a paint the context is clipped to the update region: BeginPaint
// sets the clip and EndPaint clears it, and everything drawn through the
// context reaches only the pixels inside it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "gdi32/framebuffer.h"
#include "gdi32/gdi_objects.h"
#include "raster/canvas.h"
#include "winapi.h"

namespace platform::gdi {

struct PathState;

struct DeviceContext {
    HDC handle = nullptr;
    Framebuffer* target = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    // What `pen` stands for, kept beside it for drawing: a pen never
    // changes, and one that is selected cannot be deleted. A one-pixel pen
    // that draws is the grids' pen, for which LineTo has a fast path.
    Pen penValue;
    bool thinPen = true;
    raster::Pixel thinPenPixel = 0;
    POINT position{0, 0};
    int fillMode = ALTERNATE;
    POINT origin{0, 0};               // the viewport origin, in device pixels
    std::shared_ptr<PathState> path;  // null until the first BeginPath
    std::optional<RECT> clip;         // in client coordinates; see setClip

    // drawingCanvas's answer, kept until the clip or the framebuffer's size
    // changes (the framebuffer's generation then differs).
    raster::Canvas canvas;
    std::uint64_t canvasGeneration = 0;

    // A memory device context draws into the bitmap selected into it.
    bool memory = false;
    HBITMAP bitmap = nullptr;

    bool buildingPath() const;
};

// The context that MoveToEx and LineTo last found by its handle, outside a
// path, so that the next call with the same handle needs no look-up. It is
// forgotten when a path starts on any context (only that can make such a
// context unfit for their fast path) and when its context goes.
struct LineContext {
    HDC handle = nullptr;
    DeviceContext* context = nullptr;
};

HDC createDeviceContext(Framebuffer& target);
// Releases the selections, so that the objects can be deleted afterwards.
void destroyDeviceContext(HDC handle);
// findDeviceContext, the look-up by handle, is in gdi_state.h, beside the
// table of contexts.

void setClip(DeviceContext& context, std::optional<RECT> clip);

// The largest distance of a viewport origin from (0, 0) in either
// direction that the layer takes: far beyond any window, and near enough
// that a canvas moved by it keeps its edges within an int.
constexpr int kMaxOrigin = 1 << 27;
void setOrigin(DeviceContext& context, POINT origin);

// Makes `handle`, a live pen, the context's pen.
void usePen(DeviceContext& context, HGDIOBJ handle, const Pen& pen);

// What drawing through the context reaches: its window's pixels, cut down
// to the clip while there is one, in the context's logical coordinates.
// One-pixel lines take a fast path at the origin (0, 0) only: elsewhere
// the canvas is made afresh for each drawing call.
raster::Canvas freshCanvas(DeviceContext& context);
inline raster::Canvas drawingCanvas(DeviceContext& context) {
    // Whatever is drawn next goes after the lines still queued.
    context.target->drawQueuedLines();
    if (context.canvasGeneration != context.target->generation()) return freshCanvas(context);
    return context.canvas;
}

// Tells the framebuffer that drawing through the context may have changed
// the half-open box, given in the context's logical coordinates.
inline void noteDrawn(DeviceContext& context, std::int64_t left, std::int64_t top,
                      std::int64_t right, std::int64_t bottom) {
    context.target->noteDrawn(left + context.origin.x, top + context.origin.y,
                              right + context.origin.x, bottom + context.origin.y);
}

// Fills the half-open rectangle, in logical coordinates, with the brush (a hollow brush fills
// nothing), as FillRect and the background erase do.
void fillRect(DeviceContext& context, const RECT& rect, const Brush& brush);

}  // namespace platform::gdi
