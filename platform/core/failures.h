// Operations made to fail on purpose (PLATFORM_FAIL), so that a program's
// error paths can be run. A failing operation does nothing and returns what
// the platform returns on failure: 0, FALSE or NULL.
#pragma once

#include <string>
#include <string_view>

#include "core/operations.h"

namespace platform {

// The operations failing now; defined with the rest of the layer's state
// (process/context.cpp).
extern OperationSet theFailingOperations;

inline OperationSet& failingOperations() {
    return theFailingOperations;
}

inline bool failing(Operation operation) {
    return failingOperations().test(static_cast<std::size_t>(operation));
}

// Reads a comma-separated list of operation names into `operations`. False,
// with `error` naming the first unknown one, when the list has a name we
// cannot fail.
bool parseOperations(std::string_view list, OperationSet& operations, std::string& error);

}  // namespace platform
