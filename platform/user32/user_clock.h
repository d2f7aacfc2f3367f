// The program's clock under the user's hand: the clock its timers run on,
// which the user can pause, step one timer message at a time, and run
// faster or slower, from 1/8x to 8x. These are the layer's controls, as a
// window manager's keys are: the program never sees them. While the clock
// is paused the picture holds as well: an uncovering or a restore shows the
// last frame again instead of asking the program to paint (the clover
// turns on every paint), while a resize still asks (window_events.cpp).
//
// PLATFORM_START runs the program ahead to a tick before anything is
// shown: until it has handled that many timer messages, each timer goes
// through as soon as it is the earliest due, the timers' clock standing at
// its due time and the backend's not waited on (run_ahead.h shows what it
// drew once it gets there).
//
// At 1x and never paused the timers' clock is the backend's, to the
// millisecond. Each change is a comment line of the trace and one line on
// standard error, which is where the user who started the run looks; the
// client area's pixels stay the program's own.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct UserClock {
    bool paused = false;
    // While paused, the next timer message may go through.
    bool stepAllowed = false;
    // The speed as a power of two, from -3 (1/8x) to 3 (8x).
    int speedLog2 = 0;
    // The timers' time is `base` + (backend time - `anchor`) x speed, or
    // `base` while paused.
    std::int64_t base = 0;
    std::int64_t anchor = 0;
    // While running ahead (PLATFORM_START): the tick to get to, and whether
    // the clock is to be paused there.
    std::optional<std::uint64_t> aheadTo;
    bool pausedThere = false;
    // When, on the backend's clock, the window system next gets a turn.
    std::int64_t aheadTurnAt = 0;
};

// Running ahead takes as long as drawing that many frames, seconds for
// some, so the window system gets a turn every this many milliseconds of
// its clock (a page's event loop runs nothing else meanwhile). A virtual
// clock stands still meanwhile, so a headless run ahead never waits.
constexpr std::int64_t kAheadTurn = 100;

// What the user asks of the clock.
enum class ClockAction { TogglePause, Pause, Resume, Step, Faster, Slower, NormalSpeed };

// The timers' time now, in milliseconds.
std::int64_t timerClockNow();
// When, on the backend's clock, the timers' clock reaches `time`: the
// deadline to wait for: now while running ahead, INT64_MAX while paused
// (nothing is due).
std::int64_t backendTimeAt(std::int64_t time);
// A timer whose due time was `due` went through while paused: the step is
// used up, and the clock stands at that time.
void steppedTo(std::int64_t due);

// Runs the program ahead to `tick` (PLATFORM_START), paused there or not.
void startAtTick(std::uint64_t tick, bool paused);
bool runningAhead();
// Running ahead, the timer due at `due` went through: the clock stands at
// that time.
void ranAheadTo(std::int64_t due);
// The tick is reached (or no timer is left to reach it with): the clock
// runs on from there in real time, or stays paused, as asked.
void arrivedAhead();

// Tells the backend the tick and whether the clock is paused, after a
// timer message or a change of the user's (not while running ahead).
void clockMoved();

// Carries out the action, traced and said in one line.
void actOnClock(ClockAction action);
// For the speed step of a script: 2 to the power `log2`.
void setClockSpeed(int log2);

}  // namespace platform
