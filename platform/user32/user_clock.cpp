#include "user32/user_clock.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/error_line.h"
#include "core/trace.h"
#include "user32/desktop.h"

namespace platform {
namespace {

std::int64_t backendNow() {
    return desktop().backend->now();
}

std::string speedText(int log2) {
    return log2 >= 0 ? std::to_string(1 << log2) + "x" : "1/" + std::to_string(1 << -log2) + "x";
}

// The backend's time scaled to the timers': exact at 1x, and whole
// milliseconds either way.
std::int64_t scaled(std::int64_t elapsed, int log2) {
    return log2 >= 0 ? elapsed * (std::int64_t{1} << log2) : elapsed >> -log2;
}

// Restarts the scaling from now, so that a change of speed or a resume
// goes on from where the timers' clock stands.
void reanchor(std::int64_t timersAt) {
    UserClock& clock = desktop().clock;
    clock.base = timersAt;
    clock.anchor = backendNow();
}

// `tick` is where the program stands: the timer messages handled, and
// the one about to be for a step.
void tell(const std::string& what, std::uint64_t tick) {
    const UserClock& clock = desktop().clock;
    std::string line = "clock " + what + ": tick " + std::to_string(tick) + ", speed " +
                       speedText(clock.speedLog2);
    if (clock.paused) line += ", paused";
    trace::comment(line);
    reportError(line);
    clockMoved();
}

}  // namespace

void clockMoved() {
    const Desktop& state = desktop();
    if (!state.clock.aheadTo) state.backend->clockChanged(state.timerMessages, state.clock.paused);
}

std::int64_t timerClockNow() {
    const UserClock& clock = desktop().clock;
    if (clock.paused || clock.aheadTo) return clock.base;
    if (clock.speedLog2 == 0 && clock.base == clock.anchor) return backendNow();
    return clock.base + scaled(backendNow() - clock.anchor, clock.speedLog2);
}

std::int64_t backendTimeAt(std::int64_t time) {
    const UserClock& clock = desktop().clock;
    if (time == INT64_MAX) return INT64_MAX;
    // Running ahead, every timer is due as soon as it is the earliest,
    // paused or not.
    if (clock.aheadTo) return backendNow();
    if (clock.paused) return INT64_MAX;
    const std::int64_t ahead = time - clock.base;
    if (clock.speedLog2 <= 0) return clock.anchor + (ahead << -clock.speedLog2);
    // The first backend millisecond at which the scaled time has got there.
    const std::int64_t factor = std::int64_t{1} << clock.speedLog2;
    return clock.anchor + (ahead + factor - 1) / factor;
}

void steppedTo(std::int64_t due) {
    UserClock& clock = desktop().clock;
    if (!clock.paused) return;
    clock.stepAllowed = false;
    clock.base = std::max(clock.base, due);
    tell("stepped", desktop().timerMessages + 1);
}

void startAtTick(std::uint64_t tick, bool paused) {
    UserClock& clock = desktop().clock;
    clock.base = timerClockNow();
    clock.aheadTo = tick;
    clock.pausedThere = paused;
    clock.aheadTurnAt = backendNow() + kAheadTurn;
}

bool runningAhead() {
    return desktop().clock.aheadTo.has_value();
}

void ranAheadTo(std::int64_t due) {
    UserClock& clock = desktop().clock;
    clock.base = std::max(clock.base, due);
}

void arrivedAhead() {
    UserClock& clock = desktop().clock;
    if (!clock.aheadTo) return;
    clock.aheadTo.reset();
    // A pause the user asked for on the way (a page's key) holds too.
    clock.paused = clock.paused || clock.pausedThere;
    clock.stepAllowed = false;
    if (!clock.paused) reanchor(clock.base);
    tell("started", desktop().timerMessages);
}

void actOnClock(ClockAction action) {
    UserClock& clock = desktop().clock;
    switch (action) {
        case ClockAction::TogglePause:
            actOnClock(clock.paused ? ClockAction::Resume : ClockAction::Pause);
            return;
        case ClockAction::Pause:
            if (clock.paused) return;
            clock.base = timerClockNow();
            clock.paused = true;
            tell("paused", desktop().timerMessages);
            return;
        case ClockAction::Resume:
            if (!clock.paused) return;
            clock.paused = false;
            clock.stepAllowed = false;
            reanchor(clock.base);
            tell("resumed", desktop().timerMessages);
            return;
        case ClockAction::Step:
            if (!clock.paused) return;
            clock.stepAllowed = true;
            return;
        case ClockAction::Faster:
            setClockSpeed(std::min(clock.speedLog2 + 1, 3));
            return;
        case ClockAction::Slower:
            setClockSpeed(std::max(clock.speedLog2 - 1, -3));
            return;
        case ClockAction::NormalSpeed:
            setClockSpeed(0);
            return;
    }
}

void setClockSpeed(int log2) {
    UserClock& clock = desktop().clock;
    log2 = std::clamp(log2, -3, 3);
    if (log2 == clock.speedLog2) return;
    if (!clock.paused) reanchor(timerClockNow());
    clock.speedLog2 = log2;
    tell("at " + speedText(log2), desktop().timerMessages);
}

}  // namespace platform
