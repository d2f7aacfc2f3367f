#include "headless/headless_backend.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

#include "backend/user_actions.h"
#include "core/error_line.h"

namespace platform {
namespace {

class HeadlessBackend final : public Backend, public UserActions {
  public:
    explicit HeadlessBackend(bool virtualClock)
        : virtualClock_(virtualClock), start_(std::chrono::steady_clock::now()) {}

    std::int64_t now() override {
        if (virtualClock_) return virtualNow_;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }

    bool waitEvent(std::int64_t deadline, BackendEvent& event) override {
        if (pollEvent(event)) return true;
        if (virtualClock_) {
            if (deadline != INT64_MAX && deadline > virtualNow_) virtualNow_ = deadline;
            return false;
        }
        if (deadline == INT64_MAX) {
            // Nothing will ever happen: sleep until the process is killed.
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }
        std::this_thread::sleep_until(start_ + std::chrono::milliseconds(deadline));
        return false;
    }

    bool pollEvent(BackendEvent& event) override {
        if (events_.empty()) return false;
        event = std::move(events_.front());
        events_.pop_front();
        return true;
    }

    bool createWindow(const std::string&, ClientSize client) override {
        client_ = client;
        return true;
    }
    void destroyWindow() override {}
    void setState(WindowState state, ClientSize client) override {
        if (state == WindowState::Normal) client_ = client;
    }
    void present(raster::Canvas, raster::Canvas) override {}

    void messageBox(const std::string& caption, const std::string& text, std::uint32_t) override {
        reportMessageBox(caption, text);
    }

    UserActions& userActions() override { return *this; }

    // A scripted user's actions give their events at once.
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

  private:
    void push(BackendEvent::Kind kind, ClientSize size) {
        BackendEvent event;
        event.kind = kind;
        event.size = size;
        events_.push_back(std::move(event));
    }

    bool virtualClock_;
    std::chrono::steady_clock::time_point start_;
    std::int64_t virtualNow_ = 0;
    std::deque<BackendEvent> events_;
    ClientSize client_;
};

}  // namespace

std::unique_ptr<Backend> createHeadlessBackend(bool virtualClock) {
    return std::make_unique<HeadlessBackend>(virtualClock);
}

}  // namespace platform
