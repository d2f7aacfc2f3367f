// gdi32's state: the table behind the drawing objects' handles, the device
// contexts, and the context that MoveToEx and LineTo last found. The
// look-ups are inline here, beside the state they read, because every
// drawing call makes one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "core/handles.h"
#include "gdi32/bitmap.h"
#include "gdi32/device_context.h"
#include "gdi32/gdi_objects.h"
#include "gdi32/object_table.h"
#include "gdi32/system_colours.h"

namespace platform::gdi {

struct GdiState {
    ObjectTable objects;
    std::vector<std::unique_ptr<DeviceContext>> deviceContexts;
    LineContext lineContext;
    // Memory device contexts' bitmaps (bitmap.cpp); the first is the
    // default one, and a deleted one leaves its place empty.
    std::vector<std::unique_ptr<Bitmap>> bitmaps;
    // The system colours' brushes that GetSysColorBrush has handed out, made
    // on the first call for each.
    std::array<HGDIOBJ, kSystemColourCount> systemColourBrushes{};
};

// Defined with the rest of the layer's state (process/context.cpp).
extern GdiState theGdi;

inline GdiState& gdiState() {
    return theGdi;
}

inline void forgetLineContext() {
    gdiState().lineContext = LineContext{};
}

// The live device context behind a handle, or null.
inline DeviceContext* findDeviceContext(HDC handle) {
    if (handleKind(handle) != HandleKind::DeviceContext) return nullptr;
    const std::uint32_t index = handleIndex(handle);
    const auto& contexts = gdiState().deviceContexts;
    if (index == 0 || index > contexts.size()) return nullptr;
    return contexts[index - 1].get();
}

// The object behind a handle, or null when the handle is not a live brush
// (or pen) of ours.
inline const Brush* findBrush(HGDIOBJ handle) {
    Entry* entry = gdiState().objects.find(handle);
    return entry ? std::get_if<Brush>(&entry->object) : nullptr;
}

// The same for where the platform also takes a system colour's index plus
// one as a brush: a class's background and FillRect.
inline const Brush* findBrushOrColour(HGDIOBJ handle) {
    if (const Brush* system = systemBrush(handle)) return system;
    return findBrush(handle);
}

inline const Pen* findPen(HGDIOBJ handle) {
    Entry* entry = gdiState().objects.find(handle);
    return entry ? std::get_if<Pen>(&entry->object) : nullptr;
}

}  // namespace platform::gdi
