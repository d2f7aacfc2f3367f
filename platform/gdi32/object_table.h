// The table behind the drawing objects' handles, part of gdi32's state
// (gdi_state.h). Handles index one table; stock objects come first and have fixed
// handles, so that traces name them the same in every run.
#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include "core/handles.h"
#include "gdi32/gdi_objects.h"

namespace platform::gdi {

struct Entry {
    std::variant<Brush, Pen> object;
    bool alive = false;
    bool stock = false;
    int selections = 0;
};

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
    // An object of the system's, as a stock object is: never freed, and not
    // counted among the program's.
    HGDIOBJ addPermanent(std::variant<Brush, Pen> object) {
        entries_.push_back(Entry{object, true, true, 0});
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

}  // namespace platform::gdi
