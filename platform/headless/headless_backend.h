// The headless backend: no window system at all.
//
// The framebuffer lives only in the layer (presents are dropped; captures
// are the layer's), user actions from a script become events at once, and
// message boxes go to standard error. With a virtual clock, waiting for a
// deadline jumps the clock there, so thousands of timer ticks take no real
// time, and a program's poll that finds nothing moves it on by the time
// the layer gives a poll; without one it sleeps on the real clock.
#pragma once

#include <memory>

#include "backend/backend.h"

namespace platform {

std::unique_ptr<Backend> createHeadlessBackend(bool virtualClock);

}  // namespace platform
