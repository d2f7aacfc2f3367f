// Operations made to fail on purpose (PLATFORM_FAIL), so that a program's
// error paths can be run. A failing operation does nothing and returns what
// the platform returns on failure: 0, FALSE or NULL.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"
#include "core/operations.h"

namespace platform {

inline OperationSet& failingOperations() {
    return context().failing;
}

inline bool failing(Operation operation) {
    return failingOperations().test(static_cast<std::size_t>(operation));
}

// Reads a comma-separated list of operation names. False, with `error`
// naming the first unknown one, when the list has a name we cannot fail.
bool setFailingOperations(std::string_view list, std::string& error);

}  // namespace platform
