// The presenter on a real X window: after every present, the window on the
// screen (and SDL's window surface, where frames are copied into it) holds
// exactly the frame, although most presents put only the part the
// framebuffer reports changed. A pixel that changed outside the part put,
// a surface SDL made anew that got only the part, or an image that the
// server read from the wrong memory shows as a difference.
//
// Each test runs twice: on an X server with shared memory, where the
// framebuffer's own memory is put on the window with no copy, and on one
// without, where frames are copied into SDL's surface.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gdi32/framebuffer.h"
#include "sdl2/sdl2_presenter.h"
#include "sdl2/sdl2_video.h"
#include "sdl2/sdl2_window.h"
#include "test_dir.h"
#include "x11_window_tools.h"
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

struct Server {
    const char* name;
    std::vector<std::string> options;
    bool withoutCopy;  // whether presents go straight from the framebuffer
};

void PrintTo(const Server& server, std::ostream* out) {
    *out << server.name;
}

class PresenterOnX : public ::testing::TestWithParam<Server> {
  protected:
    void SetUp() override {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
        server_ =
            std::make_unique<XServer>(XServer::Manager::None, testing_support::currentTestDir(),
                                      std::filesystem::path{}, GetParam().options);
        ASSERT_FALSE(server_->display().empty()) << "the X server did not start";
        setenv("DISPLAY", server_->display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        std::string error;
        video_ = platform::sdl2::VideoSession::open(error);
        ASSERT_TRUE(video_) << error;
        window_ = platform::sdl2::NativeWindow::create("presenter", kClient, 1, error);
        ASSERT_TRUE(window_) << error;
        window_->show(platform::WindowState::Normal, kClient);
        // Mapping is done once SDL has heard of it; what the server says
        // afterwards is left unread, so that no expose puts the frame
        // again behind the test's back.
        SDL_Event event;
        while (SDL_WaitEventTimeout(&event, 100))
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
                break;
        presenter_ = std::make_unique<platform::sdl2::Presenter>();
        // As the backend does, the framebuffer takes the memory the
        // presenter offers before its first resize.
        if (platform::PixelSource source = presenter_->pixelSource(window_->handle()))
            framebuffer_.usePixelsFrom(std::move(source));
        framebuffer_.resize(kClient.width, kClient.height);
    }

    void TearDown() override {
        presenter_.reset();
        window_.reset();
        video_.reset();
    }

  public:
    // Presents what has changed and says how the screen (and the surface,
    // where frames are copied) differ from the frame, if they do.
    std::string present() {
        const raster::Canvas changed = framebuffer_.takeChanged();
        presenter_->present(window_->handle(), framebuffer_.canvas(), changed);
        return "part put " + std::to_string(changed.left) + ", " + std::to_string(changed.top) +
               " - " + std::to_string(changed.right()) + ", " + std::to_string(changed.bottom()) +
               "; " + compare();
    }

    // The window system has lost what was on screen: something else is
    // drawn there, and the presenter is told as the backend tells it.
    std::string expose() {
        if (!fillWindowBehindSdl(window_->handle(), server_->display(), 0x3366CC))
            return "cannot draw on the window";
        presenter_->presentAgain(window_->handle());
        return "after an expose; " + compare();
    }

    // The window takes a new size, and the exposes the server sends go to
    // the presenter as the backend sends them.
    void resizeWindow(int width, int height) {
        SDL_SetWindowSize(window_->handle(), width, height);
        waitForXServer(window_->handle());
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
                presenter_->presentAgain(window_->handle());
    }

    // The window and then the framebuffer take a new size.
    void resize(int width, int height) {
        resizeWindow(width, height);
        framebuffer_.resize(width, height);
    }

    platform::Framebuffer framebuffer_;

  protected:
    bool presentedWithoutCopy() const { return presenter_->presentedWithoutCopy(); }
    platform::PixelSource presenterMemory() { return presenter_->pixelSource(window_->handle()); }

  private:
    std::string compare() {
        const Image frame = frameImage();
        const std::string screen = difference(screenImage(), frame);
        // Where frames go without a copy SDL's surface is not used, and
        // asking for it here would make one.
        const std::string surface =
            presentedWithoutCopy() ? "same" : difference(surfaceImage(), frame);
        if (surface == "same" && screen == "same") return "same";
        return "surface: " + surface + "; screen: " + screen;
    }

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
    std::unique_ptr<platform::sdl2::Presenter> presenter_;
};

TEST_P(PresenterOnX, EveryChangedPixelReachesTheScreenWhereverItIs) {
    struct Step {
        const char* name;
        // Changes the frame or the window and says how the screen then
        // differs from the frame ("same" ends the text when it does not).
        std::string (*act)(PresenterOnX&);
    };
    const Step steps[] = {
        {"the first frame",
         [](PresenterOnX& t) {
             t.framebuffer_.fillAll(kWhite);
             fill(t.framebuffer_, 10, 10, 120, 90, 0xC00000);
             return t.present();
         }},
        {"a mark far from it",
         [](PresenterOnX& t) {
             fill(t.framebuffer_, 185, 135, 190, 141, 0x0000C0);
             return t.present();
         }},
        {"a mark at the far corner",
         [](PresenterOnX& t) {
             fill(t.framebuffer_, 199, 149, 200, 150, 0x00C000);
             return t.present();
         }},
        {"nothing at all", [](PresenterOnX& t) { return t.present(); }},
        {"the erase and a mark in a third place",
         [](PresenterOnX& t) {
             t.framebuffer_.fillAll(kWhite);
             fill(t.framebuffer_, 0, 140, 8, 150, 0x303030);
             return t.present();
         }},
        {"a whole fill in another colour",
         [](PresenterOnX& t) {
             t.framebuffer_.fillAll(0x102030);
             return t.present();
         }},
        {"an expose", [](PresenterOnX& t) { return t.expose(); }},
        {"a shrink, keeping the pixels both sizes share",
         [](PresenterOnX& t) {
             t.resize(150, 110);
             return t.present();
         }},
        {"the erase and a mark after the shrink",
         [](PresenterOnX& t) {
             t.framebuffer_.fillAll(kWhite);
             fill(t.framebuffer_, 140, 100, 150, 110, 0x808000);
             return t.present();
         }},
        {"an expose after the shrink", [](PresenterOnX& t) { return t.expose(); }},
        {"a growth, with white where the frame had no pixels",
         [](PresenterOnX& t) {
             t.resize(230, 170);
             fill(t.framebuffer_, 200, 150, 230, 170, 0x008080);
             return t.present();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::string outcome = step.act(*this);
        EXPECT_TRUE(outcome.ends_with("same")) << outcome;
        EXPECT_EQ(presentedWithoutCopy(), GetParam().withoutCopy);
    }
}

// A resize and back makes SDL free its surface and make another of the
// same size (its pixels in a new shared segment, which may be attached
// where the old one was), and the server forgets what the window showed
// beyond the small size. Neither holds the frame any more, so the whole
// frame must reach the screen, though the framebuffer reports only a mark.
TEST_P(PresenterOnX, AWindowResizedAndBackGetsTheWholeFrame) {
    framebuffer_.fillAll(kWhite);
    fill(framebuffer_, 20, 20, 180, 130, 0x806040);
    ASSERT_TRUE(present().ends_with("same"));
    resizeWindow(kClient.width / 2, kClient.height / 2);
    resizeWindow(kClient.width, kClient.height);
    fill(framebuffer_, 5, 5, 10, 10, 0x000000);
    const std::string outcome = present();
    EXPECT_TRUE(outcome.ends_with("same")) << outcome;
}

// A size that no segment can be had for (refused here by the source, as
// shmget refuses one beyond the system's limit) is copied into SDL's
// surface, and the next size that gets a segment goes without a copy again:
// neither road may take the other's frame for the one on screen.
class PresenterWithSharedMemory : public PresenterOnX {};

TEST_P(PresenterWithSharedMemory, ASizeWithoutASegmentIsCopiedAndTheNextIsNot) {
    const platform::PixelSource source = presenterMemory();
    ASSERT_TRUE(source) << "the presenter offers no memory the server shares";
    framebuffer_.usePixelsFrom(
        [source](int width, int height) { return width > 220 ? nullptr : source(width, height); });
    struct Step {
        ClientSize size;
        bool withoutCopy;
    };
    for (const Step step : {Step{{200, 150}, true}, Step{{230, 170}, false}, Step{{180, 120}, true},
                            Step{{240, 100}, false}}) {
        SCOPED_TRACE(std::to_string(step.size.width) + " x " + std::to_string(step.size.height));
        resize(step.size.width, step.size.height);
        framebuffer_.fillAll(kWhite);
        fill(framebuffer_, 10, 10, step.size.width - 10, 30, 0x804000);
        std::string outcome = present();
        EXPECT_TRUE(outcome.ends_with("same")) << outcome;
        EXPECT_EQ(presentedWithoutCopy(), step.withoutCopy);
        fill(framebuffer_, step.size.width - 5, step.size.height - 5, step.size.width,
             step.size.height, 0x000080);
        outcome = present();
        EXPECT_TRUE(outcome.ends_with("same")) << outcome;
    }
}

const Server kSharedMemory{"SharedMemory", {}, true};
const Server kNoSharedMemory{"NoSharedMemory", {"-extension", "MIT-SHM"}, false};
const auto serverName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Servers, PresenterOnX, ::testing::Values(kSharedMemory, kNoSharedMemory),
                         serverName);
INSTANTIATE_TEST_SUITE_P(Servers, PresenterWithSharedMemory, ::testing::Values(kSharedMemory),
                         serverName);

}  // namespace
