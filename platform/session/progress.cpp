/*
 * Keeps one status line on stderr up to date while a session runs, giving the ticks handled and
 * the frames captured or recorded. startProgress resets the shared ProgressState and adds up the
 * expected ticks, so it has to run before the other two. showProgress may be called often, since
 * it returns early unless a line is due. endProgress writes the closing line, and later calls to
 * either do nothing until the next start.
 */
#include "session/progress.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/error_line.h"
#include "core/text.h"
#include "session/session_state.h"
#include "user32/desktop.h"
#include "user32/frame_output.h"

namespace platform::session {
namespace {

using Clock = std::chrono::steady_clock;

// A session shorter than this is over before anyone would wonder.
constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kUpdateEvery = std::chrono::milliseconds(100);

ProgressState& progress() {
    return sessionState().progress;
}

std::string plural(unsigned long long count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

std::string describe() {
    const ProgressState& state = progress();
    const FrameOutputs& outputs = frameOutputs();
    // Capped because more timer messages than planned may arrive: with 100 planned and 103
    // handled, a scripted session shows "100 of 100 ticks".
    const unsigned long long ticks =
        std::min<unsigned long long>(desktop().timerMessages, state.totalTicks);
    std::string line =
        programName() + ": " +
        (sessionState().scripted ? std::to_string(ticks) + " of " + plural(state.totalTicks, "tick")
                                 : plural(desktop().timerMessages, "tick") + " so far");
    const std::string& folder = outputs.captureDir;
    const GifRecording* recording = outputs.recording.get();
    if (recording && !folder.empty())
        line += ", " + plural(outputs.captureCount, "frame") + " to " + folder + "/ and " +
                std::to_string(recording->frameCount()) + " to " + recording->path();
    else if (recording)
        line += ", " + plural(recording->frameCount(), "frame") + " to " + recording->path();
    else if (!folder.empty())
        line += ", " + plural(outputs.captureCount, "frame") + " to " + folder + "/";
    return line;
}

// Rewrites the line from its start; the terminal clears what a longer line
// before it left.
void write(const std::string& line, bool end) {
    // The program's name and the paths are the user's bytes, shown as an
    // error line shows them.
    std::string text = "\r";
    text += escapedForLine(line);
    // Added after the escaping, so that this control sequence reaches the terminal intact.
    text += "\x1b[K";
    if (end) text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    setStatusLineOpen(!end);
}

}  // namespace

void startProgress() {
    ProgressState& state = progress();
    state = ProgressState{};
    state.terminal = isatty(STDERR_FILENO) == 1;
    state.started = Clock::now();
    // The ticks run ahead to PLATFORM_START's are the session's first.
    if (const auto& ahead = desktop().clock.aheadTo) state.totalTicks = *ahead;
    // Added to the ticks run ahead: 50 ahead and steps of 20 and 30 make 100.
    for (const ScriptStep& step : sessionState().steps)
        if (step.kind == ScriptStep::Kind::Ticks)
            state.totalTicks += static_cast<unsigned long long>(step.count);
}

void showProgress() {
    ProgressState& state = progress();
    if (!state.terminal || state.ended) return;
    const Clock::time_point now = Clock::now();
    if (now < state.started + kQuietStart || now < state.nextUpdate) return;
    state.shown = true;
    // Counted from this write, not from the previous due time, so a late call causes no burst of
    // catch-up writes.
    state.nextUpdate = now + kUpdateEvery;
    write(describe(), false);
}

void endProgress() {
    ProgressState& state = progress();
    if (state.ended) return;
    state.ended = true;
    // Skips the 100 ms spacing so the last counts are current; a session that never showed a line
    // stays silent.
    if (state.shown) write(describe(), true);
}

}  // namespace platform::session
