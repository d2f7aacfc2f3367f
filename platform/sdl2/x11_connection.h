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
#pragma once

namespace platform::sdl2 {

// Installs the handler, for every X connection of the process.
void handleLostX11Connection();

// True once the connection has broken (the process is then exiting).
bool x11ConnectionLost();

}  // namespace platform::sdl2
