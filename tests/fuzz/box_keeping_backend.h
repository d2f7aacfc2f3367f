// The headless backend on its virtual clock, keeping the message boxes it
// is asked to show instead of writing them to standard error: calls_fuzz
// calls MessageBoxW thousands of times a second, and checks the texts that
// reach the backend.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/backend.h"
#include "headless/headless_backend.h"

namespace calls_fuzz {

class BoxKeepingBackend final : public platform::Backend {
  public:
    struct Box {
        std::string caption;
        std::string text;
    };

    BoxKeepingBackend() : headless_(platform::createHeadlessBackend(true)) {}

    std::int64_t now() override { return headless_->now(); }
    bool waitEvent(std::int64_t deadline, platform::BackendEvent& event) override {
        return headless_->waitEvent(deadline, event);
    }
    bool pollEvent(platform::BackendEvent& event) override { return headless_->pollEvent(event); }
    void passTime(std::int64_t milliseconds) override { headless_->passTime(milliseconds); }
    bool createWindow(const std::string& title, platform::ClientSize client) override {
        return headless_->createWindow(title, client);
    }
    void destroyWindow() override { headless_->destroyWindow(); }
    void setState(platform::WindowState state, platform::ClientSize client) override {
        headless_->setState(state, client);
    }
    void present(raster::Canvas frame, raster::Canvas changed) override {
        headless_->present(frame, changed);
    }
    void messageBox(const std::string& caption, const std::string& text, std::uint32_t) override {
        boxes.push_back({caption, text});
    }
    platform::UserActions& userActions() override { return headless_->userActions(); }

    std::vector<Box> boxes;

  private:
    std::unique_ptr<platform::Backend> headless_;
};

}  // namespace calls_fuzz
