// Whether the X server named by DISPLAY answers at all, and in the X
// protocol.
//
// A server that accepts the connection and then never answers (stopped,
// say) would keep Xlib, and so SDL's start, waiting for ever. It is given
// as long as a Wayland compositor is (wayland_probe.h): a connection that
// has not been set up in 5 s never will be. The connection is opened on a
// thread of its own, which is left behind, still waiting, when the server
// is silent; the process is then on its way to ending or to another
// display.
//
// Something else listening where a local display's socket is (another
// program's server, a stale proxy) answers at once, in bytes Xlib would
// wait on for ever for the rest of a reply that never comes. For a local
// display (":N", "unix:N") the probe first asks for a connection itself,
// the way every client starts one, and reads the first 8 bytes of the
// reply: a server that answers with bytes no X server sends is named as
// such, and not taken for one that is silent. Other displays (a host over
// TCP) only get the wait above.
#pragma once

#include <string>

namespace platform::sdl2 {

// Empty when the server answered or refused (SDL then says which); what
// went wrong otherwise ("did not answer within 5 s", "answers, but not in
// the X protocol").
std::string probeX11Server();

// True once probeX11Server found the server silent.
bool x11ServerSilent();

}  // namespace platform::sdl2
