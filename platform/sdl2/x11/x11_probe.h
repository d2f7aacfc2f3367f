// Whether the X server named by DISPLAY answers at all.
//
// A server that accepts the connection and then never answers (stopped,
// say) would keep Xlib, and so SDL's start, waiting for ever. It is given
// as long as a Wayland compositor is (wayland_probe.h): a connection that
// has not been set up in 5 s never will be. The connection is opened on a
// thread of its own, which is left behind, still waiting, when the server
// is silent; the process is then on its way to ending or to another
// display.
#pragma once

#include <string>

namespace platform::sdl2 {

// Empty when the server answered or refused (SDL then says which); what
// went wrong otherwise ("did not answer within 5 s").
std::string probeX11Server();

// True once probeX11Server found the server silent.
bool x11ServerSilent();

}  // namespace platform::sdl2
