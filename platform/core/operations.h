// The operations that PLATFORM_FAIL can make fail, and a set of them.
#pragma once

#include <bitset>
#include <cstddef>

namespace platform {

// clang-format off
#define PLATFORM_FAILABLE_OPERATIONS(X) \
    X(LoadIconA) \
    X(LoadCursorA) \
    X(RegisterClassA) \
    X(UnregisterClassA) \
    X(CreateWindowExA) \
    X(DestroyWindow) \
    X(UpdateWindow) \
    X(MessageBoxA) \
    X(PostMessageA) \
    X(SetTimer) \
    X(KillTimer) \
    X(InvalidateRect) \
    X(GetClientRect) \
    X(BeginPaint) \
    X(FillRect) \
    X(GetStockObject) \
    X(CreateSolidBrush) \
    X(CreatePen) \
    X(SelectObject) \
    X(DeleteObject) \
    X(MoveToEx) \
    X(LineTo) \
    X(BeginPath) \
    X(EndPath) \
    X(PolyBezier) \
    X(StrokeAndFillPath) \
    X(SetPolyFillMode) \
    X(RegisterClassExA) \
    X(PeekMessageA) \
    X(GetDC) \
    X(ReleaseDC) \
    X(Polyline) \
    X(PolylineTo) \
    X(Polygon) \
    X(PolyBezierTo) \
    X(CloseFigure) \
    X(Rectangle) \
    X(Ellipse) \
    X(CreateCompatibleDC) \
    X(CreateCompatibleBitmap) \
    X(DeleteDC) \
    X(BitBlt) \
    X(SetRect) \
    X(GetSystemMetrics) \
    X(ValidateRect) \
    X(SetWindowTextA) \
    X(DrawTextA) \
    X(SetViewportOrgEx) \
    X(TextOutA)
// clang-format on

enum class Operation {
// Each name becomes an enumerator numbered from 0 in list order: LoadIconA is 0, LoadCursorA 1.
// That number is the operation's bit in OperationSet and its index in the name table of
// failures.cpp, which expands the same list, so an operation added to the list reaches all three.
#define PLATFORM_OPERATION_ENUM(name) name,
    // Each expansion ends in a comma, so Count can follow directly. It must stay last and without
    // a value of its own, since it sizes both the set and the name table.
    PLATFORM_FAILABLE_OPERATIONS(PLATFORM_OPERATION_ENUM)
#undef PLATFORM_OPERATION_ENUM
        Count
};

using OperationSet = std::bitset<static_cast<std::size_t>(Operation::Count)>;

}  // namespace platform
