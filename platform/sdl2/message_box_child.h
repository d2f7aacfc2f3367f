// The child process in which SDL shows a message box.
//
// SDL forks to show the box and the child inherits everything of the
// layer's: its exit path, its signal handlers, its trace. None of it is the
// child's. From the fork on, the child has the default handler for every
// signal the layer handles (Ctrl-C ends it without a word, and the parent
// alone finishes the trace), and it ends when the parent ends, whatever
// ends the parent. Its X errors and a lost connection end it with _exit
// (x11_errors.h, x11_connection.h); nothing of the parent's is destroyed
// or written.
#pragma once

namespace platform::sdl2 {

// Sets the above up for every child forked after it; once is enough.
void prepareMessageBoxChild();

// True in such a child.
bool inMessageBoxChild();

}  // namespace platform::sdl2
