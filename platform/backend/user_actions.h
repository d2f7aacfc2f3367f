// What a user does to the window in a scripted session, as each backend
// carries it out: headless queues the events the action gives at once; the
// desktop window asks the window manager, whose answer arrives as events
// later. The session waits for those events like any others.
#pragma once

#include <cstdint>

#include "backend/backend.h"

namespace platform {

class UserActions {
  public:
    virtual ~UserActions() = default;

    virtual void resize(ClientSize client) = 0;
    virtual void expose() = 0;
    virtual void changeState(WindowState state) = 0;
    // Shows each framebuffer pixel as a `factor` x `factor` block; the
    // client area the program sees stays the same. Nothing where nothing
    // is shown.
    virtual void zoom(int factor) { static_cast<void>(factor); }

    // How long, in milliseconds, the window system may take to carry out
    // one of those actions before the session gives up on it with an
    // error. Zero for a backend whose events are queued before the call
    // returns: once they are handled, nothing more can come.
    virtual std::int64_t patience() const { return 0; }
};

}  // namespace platform
