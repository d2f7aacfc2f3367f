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
#include "core/trace.h"
#include "sdl2/sdl2_events.h"
#include "sdl2/sdl2_message_box.h"
#include "sdl2/sdl2_placement.h"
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
        // Made at 1x and hidden: the zoom, and with it the window's size and
        // place, is settled below, before the window manager first sees it.
        window_ = NativeWindow::create(title, client, 1, error);
        // A program that runs on with no window to be seen is the silent
        // blank that a present without a surface would be.
        if (!window_)
            exitWithError(ExitCode::CannotShow, "window: cannot create the window: " + error);
        translator_ = EventTranslator(client);
        ownClient_ = client;
        int wanted = zoom_;
        zoom_ = 1;
        std::string why;
        if (video_->driver() == Driver::X11) {
            watchX11Window(window_->handle());
            setX11Title(window_->handle(), title);
            pixelSource_ = presenter_->pixelSource(window_->handle());
            // A desktop that declares a larger scale shows the program's
            // pixels larger, as the platform shows a program that does not
            // declare itself aware of the scale; PLATFORM_ZOOM decides
            // instead where it is set.
            if (!zoomChosen_) {
                wanted = x11DesktopScale(window_->handle());
                why = " (the desktop's scale)";
            }
        }
        settleZoom(wanted, true, why);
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
        // A window shown the first time may take less than the layer kept
        // for it, to fit the screen; the layer hears of it as of a resize.
        const ClientSize shown = window_->show(state, client);
        translator_.layerApplied(state, shown);
        if (!(shown == client)) {
            BackendEvent resized;
            resized.kind = BackendEvent::Kind::Resized;
            resized.size = shown;
            queue_.push_back(std::move(resized));
            answeredItself_ = true;
        }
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
    // area stays the program's size as far as it fits the screen, the
    // window grows or shrinks around it, and the frame is shown again at
    // once at the new zoom. Before the window exists the zoom is only
    // kept, for the window to be made at.
    void zoom(int factor) override {
        zoomChosen_ = true;
        factor = std::clamp(factor, 1, kMostZoom);
        if (!window_) {
            zoom_ = factor;
            return;
        }
        settleZoom(factor, false, "");
    }

  private:
    // Takes the zoom `wanted` where the screen has room for it
    // (sdl2_placement.h); a larger one is refused, keeping the zoom there
    // was or, for a window being made, taking the largest that fits. Each
    // change, and each refusal, is a line on standard error and in the
    // trace.
    void settleZoom(int wanted, bool starting, std::string why) {
        const Bounds bounds = window_->bounds();
        const int most = largestZoom(ownClient_, kMostZoom, bounds);
        int factor = wanted;
        if (wanted > most) {
            factor = starting ? most : zoom_;
            tell("zoom " + std::to_string(wanted) + "x" + why + " does not fit the " +
                 areaText(bounds.area) + " work area: less than half of the " +
                 sizeText(ownClient_) + " client area would show; " +
                 (starting ? "zoom " + std::to_string(factor) + "x instead"
                           : "the zoom stays " + std::to_string(factor) + "x"));
            why.clear();
        }
        if (factor == zoom_ && !starting) return;
        const ClientSize before = translator_.layerClient();
        const bool maximized = window_->state() == WindowState::Maximized;
        zoom_ = factor;
        window_->setZoom(factor);
        // Made at the program's size, the window takes what fits of it.
        if (starting) window_->resize(ownClient_);
        // A window that is not hidden and stays the size it was (maximised)
        // holds another client area now; one resized around its client area
        // is reported by SDL too, and the layer hears of either once.
        if (translator_.layerState() != WindowState::Hidden) translator_.zoomed(*window_, queue_);
        const ClientSize after = window_->clientSize();
        std::string line =
            "zoom " + std::to_string(factor) + "x" + why + ": client area " + sizeText(after);
        const ClientSize asked = starting ? ownClient_ : before;
        if (maximized) {
            line += ", maximised";
        } else {
            if (!(after == asked))
                line += ", the most of " + sizeText(asked) + " that fits the " +
                        areaText(bounds.area) + " work area";
            line += ", window " + sizeText({after.width * factor, after.height * factor});
        }
        if (!starting || factor != 1 || !(after == asked)) tell(line);
        presenter_->presentAgain(window_->handle(), zoom_);
    }

    static std::string sizeText(ClientSize size) {
        return std::to_string(size.width) + " x " + std::to_string(size.height);
    }
    static std::string areaText(const ScreenArea& area) {
        return std::to_string(area.width) + " x " + std::to_string(area.height);
    }
    static void tell(const std::string& line) {
        trace::comment(line);
        reportError(line);
    }

    void accept(const SDL_Event& raw) {
        // The window system has lost what was on screen: the last frame goes
        // back at once, and the layer hears of it to paint anew.
        if (window_ && raw.type == SDL_WINDOWEVENT && raw.window.event == SDL_WINDOWEVENT_EXPOSED &&
            raw.window.windowID == window_->id())
            presenter_->presentAgain(window_->handle(), zoom_);
        if (raw.type == SDL_SYSWMEVENT) noteX11WindowEvent(raw);
        translator_.translate(raw, window_.get(), queue_);
        // A window manager's restore, and its own placing afterwards, come
        // as reports of the window's size and place.
        if (window_ && translator_.layerState() == WindowState::Normal &&
            raw.type == SDL_WINDOWEVENT && raw.window.windowID == window_->id()) {
            if (raw.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_->restoredAfterZoom();
            if (raw.window.event == SDL_WINDOWEVENT_MOVED ||
                raw.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                window_->checkWithin();
        }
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
    // The client area the program made its window with, which the bound
    // on the zoom is reckoned from.
    ClientSize ownClient_;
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
