// A backend that passes every call on to another one, for tests that watch
// one kind of call (the frames presented, the icons given) and leave the
// rest to the real backend: they derive from it and override what they
// watch.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "backend/backend.h"

namespace testing_support {

class ForwardingBackend : public platform::Backend {
  public:
    explicit ForwardingBackend(std::unique_ptr<platform::Backend> inner)
        : inner_(std::move(inner)) {}

    std::int64_t now() override { return inner_->now(); }
    bool waitEvent(std::int64_t deadline, platform::BackendEvent& event) override {
        return inner_->waitEvent(deadline, event);
    }
    bool pollEvent(platform::BackendEvent& event) override { return inner_->pollEvent(event); }
    void passTime(std::int64_t milliseconds) override { inner_->passTime(milliseconds); }
    bool createWindow(const std::string& title, platform::ClientSize client) override {
        return inner_->createWindow(title, client);
    }
    void destroyWindow() override { inner_->destroyWindow(); }
    void setTitle(const std::string& title) override { inner_->setTitle(title); }
    void setState(platform::WindowState state, platform::ClientSize client) override {
        inner_->setState(state, client);
    }
    void present(raster::Canvas frame, raster::Canvas changed) override {
        inner_->present(frame, changed);
    }
    platform::PixelSource pixelSource() override { return inner_->pixelSource(); }
    void setIcon(const std::vector<platform::IconImage>& sizes) override { inner_->setIcon(sizes); }
    void messageBox(const std::string& caption, const std::string& text,
                    std::uint32_t type) override {
        inner_->messageBox(caption, text, type);
    }
    platform::UserActions& userActions() override { return inner_->userActions(); }

  private:
    std::unique_ptr<platform::Backend> inner_;
};

}  // namespace testing_support
