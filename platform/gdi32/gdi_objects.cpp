#include "gdi32/gdi_objects.h"

#include <optional>
#include <variant>
#include <vector>

#include "core/failures.h"
#include "core/handles.h"
#include "core/trace.h"

namespace platform::gdi {
namespace {

struct Entry {
    std::variant<Brush, Pen> object;
    bool alive = false;
    bool stock = false;
    int selections = 0;
};

// Handles index one table; stock objects come first and have fixed handles,
// so that traces name them the same in every run.
constexpr int kStockCount = NULL_PEN + 1;

class ObjectTable {
  public:
    ObjectTable() {
        const auto brush = [](COLORREF colour, bool hollow = false) {
            return Entry{Brush{colour, hollow}, true, true, 0};
        };
        const auto pen = [](int style, COLORREF colour) {
            return Entry{Pen{style, 1, colour}, true, true, 0};
        };
        entries_ = {brush(RGB(255, 255, 255)),
                    brush(RGB(192, 192, 192)),
                    brush(RGB(128, 128, 128)),
                    brush(RGB(64, 64, 64)),
                    brush(RGB(0, 0, 0)),
                    brush(0, true),
                    pen(PS_SOLID, RGB(255, 255, 255)),
                    pen(PS_SOLID, RGB(0, 0, 0)),
                    pen(PS_NULL, 0)};
    }

    HGDIOBJ add(std::variant<Brush, Pen> object) {
        entries_.push_back(Entry{object, true, false, 0});
        ++live_;
        return handleFor(entries_.size() - 1);
    }

    Entry* find(HGDIOBJ handle) {
        const HandleKind kind = handleKind(handle);
        if (kind != HandleKind::Brush && kind != HandleKind::Pen) return nullptr;
        const std::uint32_t index = handleIndex(handle);
        if (index == 0 || index > entries_.size()) return nullptr;
        Entry& entry = entries_[index - 1];
        if (!entry.alive || kindOf(entry) != kind) return nullptr;
        return &entry;
    }

    HGDIOBJ handleFor(std::size_t position) const {
        return makeHandle<HGDIOBJ>(kindOf(entries_[position]),
                                   static_cast<std::uint32_t>(position + 1));
    }

    bool free(Entry& entry) {
        if (entry.stock) return true;
        if (entry.selections > 0) return false;
        entry.alive = false;
        --live_;
        return true;
    }

    std::size_t live() const { return live_; }

  private:
    static HandleKind kindOf(const Entry& entry) {
        return std::holds_alternative<Brush>(entry.object) ? HandleKind::Brush : HandleKind::Pen;
    }

    std::vector<Entry> entries_;
    std::size_t live_ = 0;
};

ObjectTable& table() {
    static ObjectTable objects;
    return objects;
}

}  // namespace

const Brush* findBrush(HGDIOBJ handle) {
    Entry* entry = table().find(handle);
    return entry ? std::get_if<Brush>(&entry->object) : nullptr;
}

const Pen* findPen(HGDIOBJ handle) {
    Entry* entry = table().find(handle);
    return entry ? std::get_if<Pen>(&entry->object) : nullptr;
}

bool isStockObject(HGDIOBJ handle) {
    Entry* entry = table().find(handle);
    return entry && entry->stock;
}

void markSelected(HGDIOBJ handle) {
    if (Entry* entry = table().find(handle)) ++entry->selections;
}

void markDeselected(HGDIOBJ handle) {
    if (Entry* entry = table().find(handle); entry && entry->selections > 0) --entry->selections;
}

bool deleteObject(HGDIOBJ handle) {
    Entry* entry = table().find(handle);
    return entry && table().free(*entry);
}

std::size_t liveObjectCount() {
    return table().live();
}

HGDIOBJ stockObject(int index) {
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
    return call.result(
        static_cast<HPEN>(gdi::table().add(gdi::Pen{iStyle, cWidth < 0 ? 1 : cWidth, color})));
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    trace::Call call("DeleteObject");
    call.handle(ho);
    if (failing(Operation::DeleteObject)) return call.result(FALSE);
    return call.result(gdi::deleteObject(ho) ? TRUE : FALSE);
}
