// Operations made to fail on purpose (PLATFORM_FAIL), so that a program's
// error paths can be run. A failing operation does nothing and returns what
// the platform returns on failure: 0, FALSE or NULL.
#pragma once

#include <bitset>
#include <string>
#include <string_view>

namespace platform {

#define PLATFORM_FAILABLE_OPERATIONS(X)                                                           \
    X(LoadIconA)                                                                                  \
    X(LoadCursorA) X(RegisterClassA) X(UnregisterClassA) X(CreateWindowExA) X(DestroyWindow)      \
        X(UpdateWindow) X(MessageBoxA) X(PostMessageA) X(SetTimer) X(KillTimer) X(InvalidateRect) \
            X(GetClientRect) X(BeginPaint) X(FillRect) X(GetStockObject) X(CreateSolidBrush)      \
                X(CreatePen) X(SelectObject) X(DeleteObject) X(MoveToEx) X(LineTo) X(BeginPath)   \
                    X(EndPath) X(PolyBezier) X(StrokeAndFillPath) X(SetPolyFillMode)

enum class Operation {
#define PLATFORM_OPERATION_ENUM(name) name,
    PLATFORM_FAILABLE_OPERATIONS(PLATFORM_OPERATION_ENUM)
#undef PLATFORM_OPERATION_ENUM
        Count
};

extern std::bitset<static_cast<std::size_t>(Operation::Count)> failingOperations;

inline bool failing(Operation operation) {
    return failingOperations.test(static_cast<std::size_t>(operation));
}

// Reads a comma-separated list of operation names. False, with `error`
// naming the first unknown one, when the list has a name we cannot fail.
bool setFailingOperations(std::string_view list, std::string& error);

}  // namespace platform
