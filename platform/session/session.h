// A scripted session: carries out the steps of PLATFORM_SCRIPT from inside
// the message loop, each once the one before it is done.
//
// A step that needs the window painted is done once that paint has been
// handled; `ticks N` is done when N more timer messages and the paint after
// the last of them have been handled. Between ticks steps no timer fires,
// so a scripted run is the same every time. After the last step the window
// is closed as a user closes it.
#pragma once

#include <cstdint>
#include <vector>

#include "session/script.h"

namespace platform::session {

void start(std::vector<ScriptStep> steps);
bool scripted();

// Runs whatever steps can run now. Called whenever GetMessageA looks for
// the next message.
void advance();

bool timersAllowed();
void timerDelivered();

// How long GetMessageA may wait for the current step: until the deadline
// the window system was given to carry it out, or without limit
// (INT64_MAX). Once the deadline has passed, the session ends with a
// one-line error.
std::int64_t waitLimit(std::int64_t now);

// Called when the queue is empty and no timer can fire: the current step
// can never finish as asked, so it ends here. False when the session has
// nothing left to end, and the program is waiting for nothing.
bool giveUpWaiting();

}  // namespace platform::session
