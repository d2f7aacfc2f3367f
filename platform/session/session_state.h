// A scripted session's state and its progress line's.
#pragma once

#include <chrono>
#include <climits>
#include <cstdint>
#include <vector>

#include "capture/frame_judge.h"
#include "session/script.h"

namespace platform::session {

// The progress line (progress.h).
struct ProgressState {
    bool terminal = false;  // standard error is one
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point nextUpdate;
    unsigned long long totalTicks = 0;
    bool shown = false;  // the line has been written at least once
    bool ended = false;
};

struct SessionState {
    bool scripted = false;
    std::vector<ScriptStep> steps;
    std::size_t next = 0;
    bool inStep = false;           // steps[next - 1] has started and is not done yet
    std::uint64_t ticksUntil = 0;  // the timer-message count that ends a ticks step
    unsigned exposuresBefore = 0;
    // The backend's clock when the session started, and the time an until
    // step runs the program to.
    std::int64_t startTime = 0;
    std::int64_t untilTime = 0;
    // The frames files the frame steps write and the judge steps read.
    FrameWriters frameFiles;
    FrameReaders judgedFrames;
    bool closedAtEnd = false;
    // When the current step must be done by, on the backend's clock.
    std::int64_t deadline = INT64_MAX;
    ProgressState progress;
};

// Defined with the rest of the layer's state (process/context.cpp).
extern SessionState theSession;

inline SessionState& sessionState() {
    return theSession;
}

}  // namespace platform::session
