// A scripted session: carries out the steps of PLATFORM_SCRIPT from inside
// the message loop, each once the one before it is done.
//
// A step that needs the window painted is done once that paint has been
// handled; `ticks N` is done when N more timer messages and the paint after
// the last of them have been handled. Between ticks steps no timer fires,
// so a scripted run is the same every time. After the last step the window
// is closed as a user closes it. The user's actions go through the
// backend's UserActions (backend/user_actions.h); the steps come from the
// script parser (script.h); the message queue calls pace() through its hook
// and nothing else.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "session/script.h"
#include "user32/desktop.h"

namespace platform::session {

void start(std::vector<ScriptStep> steps);

// A headless run with no script goes on until it is interrupted. On a
// terminal it says so in one line, with how to limit it, and then shows
// the ticks so far on the progress line; elsewhere it is silent.
void startFreeRun();

// The queue's one hook (Desktop::pace, which start() installs), called each
// time GetMessageA looks for the next message: runs whatever steps can run now and says how the
// queue may go on. `idle` says that the last look found nothing to hand out and nothing to wait
// for: the current step can never finish as asked, so it ends there. A step the window system did
// not carry out within its patience ends the session with a one-line error. Without a session, the
// unrestricted pace.
Pace pace(bool idle);

}  // namespace platform::session
