// The system colours and their brushes. A brush handle whose value is a
// colour index plus one, (HBRUSH)(COLOR_WINDOW + 1) and the like, stands
// for the system's brush of that colour where the platform takes one: as a
// class's background and in FillRect (gdi_state.h's findBrushOrColour),
// not in SelectObject, which takes real brushes such as GetSysColorBrush's.
// The colours are the platform's default scheme.
#pragma once

#include <cstdint>

#include "gdi32/gdi_objects.h"
#include "winapi.h"

namespace platform::gdi {

constexpr int kSystemColourCount = COLOR_MENUBAR + 1;

inline constexpr COLORREF kSystemColours[kSystemColourCount] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
    RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
    RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255), RGB(240, 240, 240),
    RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
    RGB(215, 228, 242), RGB(0, 120, 215),   RGB(240, 240, 240),
};

inline constexpr Brush kSystemBrushes[kSystemColourCount] = {
#define PLATFORM_SYSTEM_BRUSH(i) \
    Brush {                      \
        kSystemColours[i], false \
    }
    PLATFORM_SYSTEM_BRUSH(0),  PLATFORM_SYSTEM_BRUSH(1),  PLATFORM_SYSTEM_BRUSH(2),
    PLATFORM_SYSTEM_BRUSH(3),  PLATFORM_SYSTEM_BRUSH(4),  PLATFORM_SYSTEM_BRUSH(5),
    PLATFORM_SYSTEM_BRUSH(6),  PLATFORM_SYSTEM_BRUSH(7),  PLATFORM_SYSTEM_BRUSH(8),
    PLATFORM_SYSTEM_BRUSH(9),  PLATFORM_SYSTEM_BRUSH(10), PLATFORM_SYSTEM_BRUSH(11),
    PLATFORM_SYSTEM_BRUSH(12), PLATFORM_SYSTEM_BRUSH(13), PLATFORM_SYSTEM_BRUSH(14),
    PLATFORM_SYSTEM_BRUSH(15), PLATFORM_SYSTEM_BRUSH(16), PLATFORM_SYSTEM_BRUSH(17),
    PLATFORM_SYSTEM_BRUSH(18), PLATFORM_SYSTEM_BRUSH(19), PLATFORM_SYSTEM_BRUSH(20),
    PLATFORM_SYSTEM_BRUSH(21), PLATFORM_SYSTEM_BRUSH(22), PLATFORM_SYSTEM_BRUSH(23),
    PLATFORM_SYSTEM_BRUSH(24), PLATFORM_SYSTEM_BRUSH(25), PLATFORM_SYSTEM_BRUSH(26),
    PLATFORM_SYSTEM_BRUSH(27), PLATFORM_SYSTEM_BRUSH(28), PLATFORM_SYSTEM_BRUSH(29),
    PLATFORM_SYSTEM_BRUSH(30),
#undef PLATFORM_SYSTEM_BRUSH
};

// The system brush a handle stands for, or null.
inline const Brush* systemBrush(const void* handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value < 1 || value > static_cast<std::uintptr_t>(kSystemColourCount)) return nullptr;
    return &kSystemBrushes[value - 1];
}

}  // namespace platform::gdi
