/*
 * Implements a backend whose events come only from the inherited queue of user actions, with time
 * kept in milliseconds from zero at construction. Waiting looks in that queue first and then
 * either moves a counter or really sleeps, depending on the clock chosen at creation.
 */
#include "headless/headless_backend.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

#include "backend/queued_user_actions.h"
#include "core/error_line.h"

namespace platform {
namespace {

class HeadlessBackend final : public Backend, public QueuedUserActions {
  public:
    explicit HeadlessBackend(bool virtualClock)
        : virtualClock_(virtualClock), start_(std::chrono::steady_clock::now()) {}

    std::int64_t now() override {
        if (virtualClock_) return virtualNow_;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }

    // False means the deadline was reached with nothing queued, or, on the virtual clock, that
    // there was no deadline to jump to.
    bool waitEvent(std::int64_t deadline, BackendEvent& event) override {
        if (pollEvent(event)) return true;
        if (virtualClock_) {
            // The clock never runs backwards: at 100, a deadline of 250 sets it to 250, while one
            // of 40 leaves it at 100.
            if (deadline != INT64_MAX && deadline > virtualNow_) virtualNow_ = deadline;
            return false;
        }
        // INT64_MAX must not reach the sleep below, where adding it to start_ could overflow.
        if (deadline == INT64_MAX) {
            // Nothing will ever happen: sleep until the process is killed.
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }
        std::this_thread::sleep_until(start_ + std::chrono::milliseconds(deadline));
        return false;
    }

    bool pollEvent(BackendEvent& event) override { return takeQueued(event); }

    void passTime(std::int64_t milliseconds) override {
        // Real time passes by itself, so only the virtual counter is advanced.
        if (virtualClock_ && milliseconds > 0) virtualNow_ += milliseconds;
    }

    bool createWindow(const std::string&, ClientSize client) override {
        client_ = client;
        return true;
    }
    void destroyWindow() override {}
    void setState(WindowState state, ClientSize client) override {
        // Other states leave client_ at the last normal size.
        if (state == WindowState::Normal) client_ = client;
    }
    void present(raster::Canvas, raster::Canvas) override {}

    void messageBox(const std::string& caption, const std::string& text, std::uint32_t) override {
        reportMessageBox(caption, text);
    }

    UserActions& userActions() override { return *this; }

  private:
    bool virtualClock_;
    std::chrono::steady_clock::time_point start_;
    std::int64_t virtualNow_ = 0;
};

}  // namespace

std::unique_ptr<Backend> createHeadlessBackend(bool virtualClock) {
    return std::make_unique<HeadlessBackend>(virtualClock);
}

}  // namespace platform
