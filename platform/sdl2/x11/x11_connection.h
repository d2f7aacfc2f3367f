// What happens when the X server goes away under a running program.
//
// Xlib notices a broken connection inside whichever call was using it and
// then ends the process. It can be made to return instead,
// but only for a connection one holds (not for the second one SDL keeps to
// wake itself up), and what it then reads from the dead connection comes
// out as stray warnings. So the handler installed here only makes the end
// orderly: it ends the process as the layer ends it on an error (one line,
// the trace finished, exit code 1) instead of Xlib's way, and records the
// loss so that the backend, destroyed during exit,
// leaves SDL alone rather than send more requests into the dead
// connection. The layer never sees a DisplayLost event for X11. Only the
// X11 driver needs this.
//
// The same second connection can also draw an X error that is no fault of
// anyone's: SDL wakes its own wait for events by sending an event to the
// window through it, and when the layer destroys the window on the event
// that woke it (a close request, Alt+F4), the server may carry out the
// destruction first, since it keeps no order between two connections, and
// answer the send with BadWindow. Xlib's default handler would end the
// process for that with exit code 1, after the program itself had ended
// cleanly.
#pragma once

namespace platform::sdl2 {

// Installs the handler, for every X connection of the process.
void handleLostX11Connection();

// True once the connection has broken (the process is then exiting).
bool x11ConnectionLost();

// Installs the layer's error handler (x11_errors.h), for every X
// connection of the process: among the races it forgives is an event sent
// to a window that no longer exists (it has nowhere to go anyway).
// It must come before SDL's X11 driver starts: SDL keeps the handler it
// finds, calls it from its own while it runs and puts it back when it shuts
// down, so only a handler that was there first stays in the chain
// throughout, up to SDL closing its second connection, where the error
// most often shows.
void tolerateEventsSentToGoneWindows();

}  // namespace platform::sdl2
