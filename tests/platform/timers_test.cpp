// Window timers on the virtual clock: when WM_TIMER comes, merging of missed
// expiries, replacing, the shortest interval, killing, and timer procedures.
#include <gtest/gtest.h>

#include "platform_fixture.h"

namespace platform::test {
namespace {

// Checks when timer messages arrive and what they carry, by setting timers, letting virtual time
// pass and reading the queue. A test notes now() and compares the time in later messages with it;
// as no real time is involved, the expected times are exact. Messages come through
// nextTimerMessage, or time is moved first with advanceClockTo so that expiries pile up unread.
// Only the last test dispatches its message, to see which procedure gets it.
class Timers : public PlatformTest {
  protected:
    // The first message to arrive must be a WM_TIMER, so a test must leave nothing else queued. A
    // mismatch is recorded but the message is still returned, and the caller's own checks run too.
    static MSG nextTimerMessage() {
        MSG msg{};
        EXPECT_EQ(getMessage(msg), TRUE);
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
        return msg;
    }
};

TEST_F(Timers, ElapsedTimerGivesWmTimerWithItsIdEveryInterval) {
    HWND window = createWindow();
    const std::int64_t start = now();
    EXPECT_NE(SetTimer(window, 42, 100, nullptr), 0u);
    // One SetTimer gives messages at 100, 200 and 300 ms after the start: the timer repeats by
    // itself and does not drift.
    for (int tick = 1; tick <= 3; ++tick) {
        const MSG msg = nextTimerMessage();
        EXPECT_EQ(msg.hwnd, window);
        EXPECT_EQ(msg.wParam, 42u);
        EXPECT_EQ(msg.lParam, 0);
        EXPECT_EQ(static_cast<std::int64_t>(msg.time), start + 100 * tick);
    }
}

TEST_F(Timers, ExpiriesMissedWhileBusyMergeIntoOneMessage) {
    HWND window = createWindow();
    const std::int64_t start = now();
    SetTimer(window, 1, 100, nullptr);
    // Ten expiries, at 100 to 1000 ms, pass before anything is read. The single message carries
    // 1000, not the 100 of the first expiry.
    advanceClockTo(start + 1000);
    EXPECT_EQ(static_cast<std::int64_t>(nextTimerMessage().time), start + 1000);
    // Nine more expiries were missed; the next message waits a whole interval.
    EXPECT_EQ(static_cast<std::int64_t>(nextTimerMessage().time), start + 1100);
}

TEST_F(Timers, SettingTheSameIdAgainReplacesAndRestartsIt) {
    HWND window = createWindow();
    const std::int64_t start = now();
    SetTimer(window, 1, 100, nullptr);
    // The new interval counts from the second call: 60 + 300 = 360, then 660. Had the old timer
    // survived, a message would have come at 100.
    advanceClockTo(start + 60);
    EXPECT_NE(SetTimer(window, 1, 300, nullptr), 0u);
    EXPECT_EQ(desktop().timers.size(), 1u);
    EXPECT_EQ(static_cast<std::int64_t>(nextTimerMessage().time), start + 360);
    EXPECT_EQ(static_cast<std::int64_t>(nextTimerMessage().time), start + 660);
}

TEST_F(Timers, TheSameIdOnTwoWindowsIsTwoTimers) {
    HWND first = createWindow();
    HWND second = createWindow();
    SetTimer(first, 1, 100, nullptr);
    SetTimer(second, 1, 150, nullptr);
    // The window is part of a timer's key, so killing the first window's timer 1 must leave the
    // second's running.
    EXPECT_TRUE(KillTimer(first, 1));
    const MSG msg = nextTimerMessage();
    EXPECT_EQ(msg.hwnd, second);
    EXPECT_FALSE(KillTimer(first, 1));
}

TEST_F(Timers, IntervalsBelowTenMillisecondsBecomeTen) {
    HWND window = createWindow();
    for (UINT interval : {0u, 1u, 9u, 10u}) {
        // The start is read anew since each round moves the clock. Reusing id 1 replaces the last
        // round's timer, which could otherwise fire too.
        const std::int64_t start = now();
        SetTimer(window, 1, interval, nullptr);
        EXPECT_EQ(static_cast<std::int64_t>(nextTimerMessage().time), start + 10)
            << "interval " << interval;
    }
}

TEST_F(Timers, KillTimerLeavesNothingPending) {
    HWND window = createWindow();
    SetTimer(window, 1, 10, nullptr);
    // The timer has elapsed, and its WM_TIMER is due, when it is killed.
    advanceClockTo(now() + 50);
    EXPECT_TRUE(KillTimer(window, 1));
    EXPECT_FALSE(KillTimer(window, 1));
    EXPECT_FALSE(KillTimer(window, 99));
    // Timer 2 is the probe: a WM_TIMER left over from timer 1 would arrive first and carry id 1.
    SetTimer(window, 2, 500, nullptr);
    EXPECT_EQ(nextTimerMessage().wParam, 2u);
}

TEST_F(Timers, DestroyingTheWindowKillsItsTimers) {
    HWND doomed = createWindow();
    HWND other = createWindow();
    SetTimer(doomed, 1, 10, nullptr);
    SetTimer(doomed, 2, 10, nullptr);
    // This timer is due long after the doomed window's two, so getting it first shows that those
    // are gone.
    SetTimer(other, 3, 500, nullptr);
    DestroyWindow(doomed);
    const MSG msg = nextTimerMessage();
    EXPECT_EQ(msg.hwnd, other);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(KillTimer(doomed, 1));
}

TEST_F(Timers, SetTimerRefusesAWindowThatIsGone) {
    HWND window = createWindow();
    DestroyWindow(window);
    EXPECT_EQ(SetTimer(window, 1, 100, nullptr), 0u);
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x12345), 1, 100, nullptr), 0u);
    // A refused call must store nothing, whether the window was destroyed or never existed.
    EXPECT_TRUE(desktop().timers.empty());
}

TEST_F(Timers, TimersWithoutAWindowGetIdsOfTheirOwn) {
    // Without a window the returned id is the timer's only name: messages carry it and KillTimer
    // takes it.
    const UINT_PTR first = SetTimer(nullptr, 0, 100, nullptr);
    const UINT_PTR second = SetTimer(nullptr, 0, 200, nullptr);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    const MSG msg = nextTimerMessage();
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, first);
    EXPECT_TRUE(KillTimer(nullptr, first));
    EXPECT_EQ(nextTimerMessage().wParam, second);
}

struct TimerCall {
    HWND window;
    UINT message;
    UINT_PTR id;
    DWORD time;
};

// The list lives as long as the process, so a test that counts calls has to clear it first.
std::vector<TimerCall>& timerCalls() {
    static std::vector<TimerCall> calls;
    return calls;
}

void CALLBACK recordingTimerProcedure(HWND window, UINT message, UINT_PTR id, DWORD time) {
    timerCalls().push_back({window, message, id, time});
}

TEST_F(Timers, DispatchCallsTheTimerProcedureInsteadOfTheWindowProcedure) {
    timerCalls().clear();
    HWND window = createWindow();
    // Creating the window sends it messages; they are dropped here so that the last check speaks
    // only of the dispatch.
    received().clear();
    SetTimer(window, 5, 100, recordingTimerProcedure);
    const MSG msg = nextTimerMessage();
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    ASSERT_EQ(timerCalls().size(), 1u);
    EXPECT_EQ(timerCalls()[0].window, window);
    EXPECT_EQ(timerCalls()[0].message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(timerCalls()[0].id, 5u);
    EXPECT_EQ(timerCalls()[0].time, msg.time);
    EXPECT_TRUE(received().empty());
}

}  // namespace
}  // namespace platform::test
