// The backend itself: the clock, the event queue and the window's life,
// tied together from the parts in this folder.
#include "sdl2/sdl2_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <deque>
#include <optional>

#include "backend/user_actions.h"
#include "core/error_line.h"
#include "sdl2/sdl2_events.h"
#include "sdl2/sdl2_message_box.h"
#include "sdl2/sdl2_presenter.h"
#include "sdl2/sdl2_video.h"
#include "sdl2/sdl2_window.h"
#include "sdl2/x11/x11_connection.h"
#include "sdl2/x11/x11_errors.h"
#include "sdl2/x11/x11_probe.h"
#include "sdl2/x11/x11_properties.h"

namespace platform {
namespace {

using namespace sdl2;

// How long a window manager may take over a resize or a change of state
// before a scripted session decides it will not happen. Generous: a busy
// desktop can take a second or more.
constexpr std::int64_t kWindowManagerPatience = 5000;

class Sdl2Backend final : public Backend, public UserActions {
  public:
    explicit Sdl2Backend(std::unique_ptr<VideoSession> video)
        : video_(std::move(video)), start_(std::chrono::steady_clock::now()) {
        if (video_->driver() == Driver::X11) handleLostX11Connection();
    }

    ~Sdl2Backend() override {
        if (!x11ConnectionLost() && !windowGone_) return;
        // The process is exiting from inside Xlib; tearing SDL down would
        // only send requests into the dead connection.
        if (window_) window_->abandon();
        video_->abandon();
    }

    std::int64_t now() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }

    bool waitEvent(std::int64_t deadline, BackendEvent& event) override {
        // An answer the backend gave itself was queued and taken during the
        // caller's last look at the queue, after it had decided how long to
        // wait; it looks again (a scripted step may be done) before any wait.
        if (answeredItself_) {
            answeredItself_ = false;
            return pollEvent(event);
        }
        for (;;) {
            if (pollEvent(event)) return true;
            // Waiting for the next event; a gone window may have none.
            if (noticeGoneWindow()) continue;
            const std::int64_t left = deadline - now();
            if (left <= 0) return false;
            // Without a deadline this waits some 24 days at a time.
            SDL_Event raw;
            if (SDL_WaitEventTimeout(&raw, static_cast<int>(std::min<std::int64_t>(left, INT_MAX))))
                accept(raw);
        }
    }

    bool pollEvent(BackendEvent& event) override {
        SDL_Event raw;
        while (queue_.empty() && SDL_PollEvent(&raw)) accept(raw);
        if (queue_.empty()) return false;
        event = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }

    bool createWindow(const std::string& title, ClientSize client) override {
        std::string error;
        window_ = NativeWindow::create(title, client, zoom_, error);
        // A program that runs on with no window to be seen is the silent
        // blank that a present without a surface would be.
        if (!window_)
            exitWithError(ExitCode::CannotShow, "window: cannot create the window: " + error);
        if (video_->driver() == Driver::X11) {
            watchX11Window(window_->handle());
            setX11Title(window_->handle(), title);
            pixelSource_ = presenter_->pixelSource(window_->handle());
            // A desktop that declares a larger scale shows the program's
            // pixels larger, as the platform shows a program that does not
            // declare itself aware of the scale; PLATFORM_ZOOM decides
            // instead where it is set.
            if (!zoomChosen_) zoom(x11DesktopScale(window_->handle()));
        }
        translator_ = EventTranslator(client);
        return true;
    }

    // Wayland's core protocols have no window icon; SDL 2.26 sets none there.
    void setIcon(const std::vector<IconImage>& sizes) override {
        if (window_ && video_->driver() == Driver::X11) setX11Icon(window_->handle(), sizes);
    }

    void setTitle(const std::string& title) override {
        if (!window_) return;
        SDL_SetWindowTitle(window_->handle(), title.c_str());
        if (video_->driver() == Driver::X11) setX11Title(window_->handle(), title);
    }

    void destroyWindow() override {
        // The presenter lets go of the window's images before the window
        // goes.
        pixelSource_ = nullptr;
        presenter_.emplace();
        if (video_->driver() == Driver::X11) watchX11Window(nullptr);
        // A window destroyed from outside is not destroyed again: SDL would
        // wait for its unmapping, which never comes. It is left to the
        // process's end, with SDL itself.
        if (window_ && windowGone_) window_->abandon();
        window_.reset();
        queue_.clear();
    }

    void setState(WindowState state, ClientSize client) override {
        if (!window_) return;
        translator_.layerApplied(state, client);
        window_->show(state, client);
    }

    void present(raster::Canvas frame, raster::Canvas changed) override {
        if (window_) presenter_->present(window_->handle(), frame, changed, zoom_);
    }

    void messageBox(const std::string& caption, const std::string& text,
                    std::uint32_t type) override {
        if (!showMessageBox(caption, text, type)) reportMessageBox(caption, text);
    }

    PixelSource pixelSource() override { return pixelSource_; }

    UserActions& userActions() override { return *this; }

    // A scripted user's actions are requests to the window manager.
    void resize(ClientSize client) override {
        if (!window_) return;
        window_->resize(client);
        // No window system has empty windows: the window keeps a pixel, and
        // the layer gets the size it asked for, as headless.
        if (client.width == 0 || client.height == 0) {
            translator_.emptyClientUnconfirmed(client, queue_);
            answeredItself_ = true;
        }
    }

    void expose() override {
        BackendEvent event;
        event.kind = BackendEvent::Kind::Exposed;
        event.size = translator_.layerClient();
        queue_.push_back(std::move(event));
    }

    void changeState(WindowState state) override {
        if (!window_) return;
        switch (state) {
            case WindowState::Minimized:
                window_->minimize();
                // Wayland has no minimised state for a client to see: the
                // compositor hides the window or not and never says which.
                // As the platform does where the window system gives no
                // confirmation, the request made is the step done.
                if (video_->driver() == Driver::Wayland) {
                    translator_.minimizedUnconfirmed(queue_);
                    answeredItself_ = true;
                    return;
                }
                break;
            case WindowState::Maximized:
                window_->maximize();
                break;
            case WindowState::Normal:
            case WindowState::Hidden:
                // A window the program never showed is shown and painted,
                // as the user restoring it sees it headless.
                if (translator_.layerState() == WindowState::Hidden) {
                    const ClientSize client = translator_.layerClient();
                    translator_.layerApplied(WindowState::Normal, client);
                    window_->show(WindowState::Normal, client);
                    BackendEvent restored;
                    restored.kind = BackendEvent::Kind::Restored;
                    restored.size = client;
                    queue_.push_back(std::move(restored));
                    answeredItself_ = true;
                    return;
                }
                window_->restore();
                break;
        }
        // The window may already be as asked while the layer believes
        // otherwise (a window manager that ignored an earlier request);
        // then no event would ever come.
        translator_.catchUp(*window_, queue_);
    }

    std::int64_t patience() const override { return kWindowManagerPatience; }

    // PLATFORM_ZOOM, a script's zoom step, or Ctrl with + or -: the client
    // area stays the program's size, the window grows or shrinks around
    // it, and the frame is shown again at once at the new zoom.
    void zoom(int factor) override {
        zoomChosen_ = true;
        factor = std::clamp(factor, 1, kMostZoom);
        if (factor == zoom_) return;
        zoom_ = factor;
        if (!window_) return;
        window_->setZoom(factor);
        presenter_->presentAgain(window_->handle(), zoom_);
    }

  private:
    void accept(const SDL_Event& raw) {
        // The window system has lost what was on screen: the last frame goes
        // back at once, and the layer hears of it to paint anew.
        if (window_ && raw.type == SDL_WINDOWEVENT && raw.window.event == SDL_WINDOWEVENT_EXPOSED &&
            raw.window.windowID == window_->id())
            presenter_->presentAgain(window_->handle(), zoom_);
        if (raw.type == SDL_SYSWMEVENT) noteX11WindowEvent(raw);
        translator_.translate(raw, window_.get(), queue_);
        if (const int steps = translator_.takeZoomSteps()) zoom(zoom_ + steps);
        noticeGoneWindow();
    }

    // A window destroyed from outside is to the program a window the
    // system closed: the close request comes once, as the window's own
    // close button gives it. True when it was queued now.
    bool noticeGoneWindow() {
        if (!window_ || windowGone_ || !watchedX11WindowGone()) return false;
        windowGone_ = true;
        BackendEvent event;
        event.kind = BackendEvent::Kind::CloseRequest;
        queue_.push_back(std::move(event));
        return true;
    }

    std::unique_ptr<VideoSession> video_;
    std::chrono::steady_clock::time_point start_;
    std::unique_ptr<NativeWindow> window_;
    // Made anew for every window; it goes before the window does.
    std::optional<Presenter> presenter_{std::in_place};
    PixelSource pixelSource_;
    EventTranslator translator_{ClientSize{}};
    std::deque<BackendEvent> queue_;
    bool answeredItself_ = false;
    bool windowGone_ = false;
    // Each framebuffer pixel shown as a zoom_ x zoom_ block.
    int zoom_ = 1;
    bool zoomChosen_ = false;  // by a setting, a step or a key
    static constexpr int kMostZoom = 8;
};

}  // namespace

std::unique_ptr<Backend> createSdl2Backend(std::string& error) {
    auto video = VideoSession::open(error);
    // A server that never answers is a display gone under the program, not
    // one it could do without.
    if (!video && x11ServerSilent()) exitWithError(ExitCode::DisplayLost, error);
    if (!video) return nullptr;
    return std::make_unique<Sdl2Backend>(std::move(video));
}

}  // namespace platform
