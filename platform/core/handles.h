// Handle values: the kind of object in the bits above 20, its table index
// below. Small, stable numbers keep traces the same from run to run.
#pragma once

#include <cstdint>

namespace platform {

enum class HandleKind : std::uint32_t {
    None = 0,
    Window = 1,
    DeviceContext = 2,
    Brush = 3,
    Pen = 4,
    Icon = 5,
    Cursor = 6,
    Instance = 7,
    Bitmap = 8,
};

constexpr unsigned kHandleKindShift = 20;
constexpr std::uint32_t kHandleIndexMask = (1u << kHandleKindShift) - 1;

template <typename Handle>
Handle makeHandle(HandleKind kind, std::uint32_t index) {
    return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(
        (static_cast<std::uint32_t>(kind) << kHandleKindShift) | index));
}

inline HandleKind handleKind(const void* handle) {
    // Widened first: on a 32-bit target a shift by 32 would be undefined.
    const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
    if (value >> 32) return HandleKind::None;
    return static_cast<HandleKind>(static_cast<std::uint32_t>(value) >> kHandleKindShift);
}

inline std::uint32_t handleIndex(const void* handle) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)) & kHandleIndexMask;
}

}  // namespace platform
