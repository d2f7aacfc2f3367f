// A scripted session's progress, kept in the layer's context.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "session/script.h"

namespace platform::session {

struct SessionState {
    bool scripted = false;
    std::vector<ScriptStep> steps;
    std::size_t next = 0;
    bool inStep = false;           // steps[next - 1] has started and is not done yet
    std::uint64_t ticksUntil = 0;  // the timer-message count that ends a ticks step
    unsigned exposuresBefore = 0;
    bool closedAtEnd = false;
    // When the current step must be done by, on the backend's clock.
    std::int64_t deadline = INT64_MAX;
};

}  // namespace platform::session
