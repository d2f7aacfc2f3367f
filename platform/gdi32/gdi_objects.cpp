/*
 * Creates, counts and frees brushes and pens in the one table held by the GDI state. The API calls
 * open a trace record before testing for a forced failure, so failed calls are traced too.
 * Selection counts kept here decide whether a created object can be freed.
 */
#include "gdi32/gdi_objects.h"

#include "core/failures.h"
#include "core/handles.h"
#include "core/trace.h"
#include "gdi32/gdi_state.h"

namespace platform::gdi {
namespace {

ObjectTable& table() {
    return gdiState().objects;
}

}  // namespace

void markSelected(HGDIOBJ handle) {
    if (Entry* entry = table().find(handle)) ++entry->selections;
}

void markDeselected(HGDIOBJ handle) {
    // Stopping at zero matters: from -1, the next selection would give 0 and free() would release
    // an object in use.
    if (Entry* entry = table().find(handle); entry && entry->selections > 0) --entry->selections;
}

bool deleteObject(HGDIOBJ handle) {
    Entry* entry = table().find(handle);
    // A freed entry keeps its place but is dead, so deleting it again returns false.
    return entry && table().free(*entry);
}

std::size_t liveObjectCount() {
    return table().live();
}

HGDIOBJ stockObject(int index) {
    // handleFor checks no bounds, and created objects follow the stock ones.
    if (index < 0 || index >= kStockCount) return nullptr;
    return table().handleFor(static_cast<std::size_t>(index));
}

}  // namespace platform::gdi

using namespace platform;

HGDIOBJ WINAPI GetStockObject(int i) {
    trace::Call call("GetStockObject");
    call.integer(i);
    if (failing(Operation::GetStockObject)) return call.result(HGDIOBJ{});
    return call.result(gdi::stockObject(i));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    trace::Call call("CreateSolidBrush");
    call.hex(color);
    if (failing(Operation::CreateSolidBrush)) return call.result(HBRUSH{});
    return call.result(static_cast<HBRUSH>(gdi::table().add(gdi::Brush{color, false})));
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
    trace::Call call("CreatePen");
    call.integer(iStyle).integer(cWidth).hex(color);
    if (failing(Operation::CreatePen) || iStyle < PS_SOLID || iStyle > PS_NULL)
        return call.result(HPEN{});
    // A width of -3 becomes 1; 0 is kept.
    return call.result(
        static_cast<HPEN>(gdi::table().add(gdi::Pen{iStyle, cWidth < 0 ? 1 : cWidth, color})));
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    trace::Call call("DeleteObject");
    call.handle(ho);
    if (failing(Operation::DeleteObject)) return call.result(FALSE);
    // The table's find refuses bitmap handles, so they branch off first.
    if (handleKind(ho) == HandleKind::Bitmap)
        return call.result(gdi::deleteBitmap(ho) ? TRUE : FALSE);
    return call.result(gdi::deleteObject(ho) ? TRUE : FALSE);
}
