// The progress line of a long scripted session.
//
// When standard error is a terminal and a session has run for a second of
// real time, one line there shows how far it is and is rewritten in place
// ten times a second: the ticks handled of all the script asks for, and
// the frames written with where they go (the recording, the capture
// folder). When the last step is done the line shows the totals and ends.
// Where standard error is not a terminal (a log, a test) nothing is
// written. Any other line the layer writes to standard error meanwhile
// starts on a line of its own (core/error_line.h).
#pragma once

namespace platform::session {

// For start(): the clock starts, and the totals come from the script.
void startProgress();
// For pace(): shows the line when it is due.
void showProgress();
// The line with the totals, ended, if the line was shown at all; later
// calls do nothing.
void endProgress();

}  // namespace platform::session
