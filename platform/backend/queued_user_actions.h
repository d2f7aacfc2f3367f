// A scripted user's actions for a backend with no window manager to ask
// (headless, the browser page): each action's events are queued at once,
// as a window system would report the action carried out, for the
// backend's pollEvent and waitEvent to hand out before anything else.
#pragma once

#include <deque>
#include <utility>

#include "backend/backend.h"
#include "backend/user_actions.h"

namespace platform {

class QueuedUserActions : public UserActions {
  public:
    void resize(ClientSize client) override {
        client_ = client;
        push(BackendEvent::Kind::Resized, client);
    }
    void expose() override { push(BackendEvent::Kind::Exposed, client_); }
    void changeState(WindowState state) override {
        switch (state) {
            case WindowState::Minimized:
                push(BackendEvent::Kind::Minimized, {});
                break;
            case WindowState::Maximized:
                push(BackendEvent::Kind::Maximized, kMaximizedClient);
                break;
            case WindowState::Normal:
            case WindowState::Hidden:
                push(BackendEvent::Kind::Restored, client_);
                break;
        }
    }

  protected:
    void push(BackendEvent::Kind kind, ClientSize size) {
        BackendEvent event;
        event.kind = kind;
        event.size = size;
        queued_.push_back(std::move(event));
    }
    // The next queued event into `event`; false when none is queued.
    bool takeQueued(BackendEvent& event) {
        if (queued_.empty()) return false;
        event = std::move(queued_.front());
        queued_.pop_front();
        return true;
    }

    std::deque<BackendEvent> queued_;
    // The client area a normal window has, as the user last left it.
    ClientSize client_;
};

}  // namespace platform
