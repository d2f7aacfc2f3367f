// The presenter on a real X window: after every present, SDL's window
// surface and the window on the screen hold exactly the frame, although
// most presents copy and put only the part the framebuffer reports changed.
// A pixel that changed outside the part put, or a surface SDL made anew
// that got only the part, shows as a difference.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "gdi32/framebuffer.h"
#include "sdl2/sdl2_presenter.h"
#include "sdl2/sdl2_video.h"
#include "sdl2/sdl2_window.h"
#include "test_dir.h"
#include "x_session.h"

namespace {

using namespace window_test;
using platform::ClientSize;
using raster::Pixel;

constexpr ClientSize kClient{200, 150};
constexpr Pixel kWhite = 0xFFFFFF;

// Fills a rectangle and tells the framebuffer, as FillRect does.
void fill(platform::Framebuffer& framebuffer, int left, int top, int right, int bottom,
          Pixel colour) {
    raster::fillRect(framebuffer.canvas(), left, top, right, bottom, colour);
    framebuffer.noteFilled(left, top, right, bottom, colour);
}

class PresenterOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
        server_ =
            std::make_unique<XServer>(XServer::Manager::None, testing_support::currentTestDir());
        ASSERT_FALSE(server_->display().empty()) << "the X server did not start";
        setenv("DISPLAY", server_->display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        std::string error;
        video_ = platform::sdl2::VideoSession::open(error);
        ASSERT_TRUE(video_) << error;
        window_ = platform::sdl2::NativeWindow::create("presenter", kClient, error);
        ASSERT_TRUE(window_) << error;
        window_->show(platform::WindowState::Normal, kClient);
        // Mapping is done once SDL has heard of it; what the server says
        // afterwards is left unread, so that no expose puts the surface
        // again behind the test's back.
        SDL_Event event;
        while (SDL_WaitEventTimeout(&event, 100))
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
                break;
        framebuffer_.resize(kClient.width, kClient.height);
    }

    void TearDown() override {
        window_.reset();
        video_.reset();
    }

    // Presents and says how the surface and the screen differ from the
    // frame, if they do.
    std::string presentAndCompare() {
        const raster::Canvas changed = framebuffer_.takeChanged();
        presenter_.present(window_->handle(), framebuffer_.canvas(), changed);
        const Image frame = frameImage();
        const std::string surface = difference(surfaceImage(), frame);
        const std::string screen = difference(screenImage(), frame);
        if (surface == "same" && screen == "same") return "same";
        return "part put " + std::to_string(changed.left) + ", " + std::to_string(changed.top) +
               " - " + std::to_string(changed.right()) + ", " + std::to_string(changed.bottom()) +
               "; surface: " + surface + "; screen: " + screen;
    }

    void resizeWindow(int width, int height) {
        SDL_SetWindowSize(window_->handle(), width, height);
        SDL_PumpEvents();
    }

    platform::Framebuffer framebuffer_;

  private:
    Image frameImage() {
        const raster::Canvas canvas = framebuffer_.canvas();
        Image image{canvas.width, canvas.height, {}};
        for (int y = 0; y < canvas.height; ++y)
            image.pixels.insert(image.pixels.end(), canvas.row(y), canvas.row(y) + canvas.width);
        return image;
    }

    Image surfaceImage() {
        SDL_Surface* surface = SDL_GetWindowSurface(window_->handle());
        if (!surface) return {};
        Image image{surface->w, surface->h, {}};
        image.pixels.resize(static_cast<std::size_t>(surface->w) * surface->h);
        SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                          surface->pitch, SDL_PIXELFORMAT_RGB888, image.pixels.data(),
                          surface->w * static_cast<int>(sizeof(Pixel)));
        for (std::uint32_t& pixel : image.pixels) pixel &= 0xFFFFFF;
        return image;
    }

    // The window as the X server shows it, found as a desktop's tools
    // find it: by the process that made it.
    Image screenImage() {
        const ToolRun found = runTool(
            *server_, {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(getpid())});
        return screenshot(*server_, found.output.substr(0, found.output.find('\n')));
    }

    std::unique_ptr<XServer> server_;
    std::unique_ptr<platform::sdl2::VideoSession> video_;
    std::unique_ptr<platform::sdl2::NativeWindow> window_;
    platform::sdl2::Presenter presenter_;
};

TEST_F(PresenterOnX, EveryChangedPixelReachesTheScreenWhereverItIs) {
    struct Step {
        const char* name;
        void (*draw)(platform::Framebuffer&);
    };
    const Step steps[] = {
        {"the first frame",
         [](platform::Framebuffer& f) {
             f.fillAll(kWhite);
             fill(f, 10, 10, 120, 90, 0xC00000);
         }},
        {"a mark far from it",
         [](platform::Framebuffer& f) { fill(f, 185, 135, 190, 141, 0x0000C0); }},
        {"a mark at the far corner",
         [](platform::Framebuffer& f) { fill(f, 199, 149, 200, 150, 0x00C000); }},
        {"nothing at all", [](platform::Framebuffer&) {}},
        {"the erase and a mark in a third place",
         [](platform::Framebuffer& f) {
             f.fillAll(kWhite);
             fill(f, 0, 140, 8, 150, 0x303030);
         }},
        {"a whole fill in another colour", [](platform::Framebuffer& f) { f.fillAll(0x102030); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.draw(framebuffer_);
        EXPECT_EQ(presentAndCompare(), "same");
    }
}

// A resize and back makes SDL free the surface and make another of the
// same size (its pixels in a new shared segment, which may be attached
// where the old one was); it holds none of the frame, so the whole frame
// must go, though the framebuffer reports only a mark.
TEST_F(PresenterOnX, ASurfaceMadeAnewGetsTheWholeFrame) {
    framebuffer_.fillAll(kWhite);
    fill(framebuffer_, 20, 20, 180, 130, 0x806040);
    ASSERT_EQ(presentAndCompare(), "same");
    resizeWindow(kClient.width / 2, kClient.height / 2);
    resizeWindow(kClient.width, kClient.height);
    fill(framebuffer_, 5, 5, 10, 10, 0x000000);
    EXPECT_EQ(presentAndCompare(), "same");
}

}  // namespace
