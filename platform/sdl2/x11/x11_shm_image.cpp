// Shared-memory images of the framebuffer's pixels on an X11 window.
#include "sdl2/x11/x11_shm_image.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "sdl2/x11/x11_connection.h"

namespace platform::sdl2 {
namespace {

// X errors that a request to attach a segment draws are caught while the
// request is carried out; every other error goes to the handler in place.
Display* trappedDisplay = nullptr;
int trappedOpcode = 0;
bool trappedError = false;
int (*untrappedHandler)(Display*, XErrorEvent*) = nullptr;

// A graphics context left to the end of a process whose X connection broke.
GC abandonedGc = nullptr;

int trapAttachError(Display* display, XErrorEvent* error) {
    if (display == trappedDisplay && error->request_code == trappedOpcode) {
        trappedError = true;
        return 0;
    }
    return untrappedHandler ? untrappedHandler(display, error) : 0;
}

// Attaches `info`'s segment to the server and waits for its answer; false
// when the server could not attach it (a display on another machine that
// still offers MIT-SHM, say).
bool attachToServer(Display* display, XShmSegmentInfo& info) {
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    if (!XQueryExtension(display, "MIT-SHM", &opcode, &firstEvent, &firstError)) return false;
    // Errors of earlier requests reach the usual handler first.
    XSync(display, False);
    trappedDisplay = display;
    trappedOpcode = opcode;
    trappedError = false;
    untrappedHandler = XSetErrorHandler(trapAttachError);
    const bool sent = XShmAttach(display, &info) != 0;
    XSync(display, False);
    XSetErrorHandler(untrappedHandler);
    trappedDisplay = nullptr;
    return sent && !trappedError;
}

// SDL's own test for a display on this machine, where the server can
// reach our memory.
bool localDisplay(Display* display) {
    const char* name = DisplayString(display);
    return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

// The visual's pixels must be ours byte for byte. DirectColor counts too:
// it is what Xvfb offers by default at depth 24, and SDL puts its
// surface's bytes on such a window as they are, so the screen shows
// exactly what it showed through SDL's surface.
bool layoutIsOurs(const Visual* visual, int depth) {
    return visual && (visual->c_class == TrueColor || visual->c_class == DirectColor) &&
           (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

}  // namespace

// One image: a segment attached to both sides, and the XImage that
// describes it to Xlib.
class X11SharedImages::Segment final : public PixelMemory {
  public:
    Segment(std::shared_ptr<X11SharedImages> owner, XImage* image, XShmSegmentInfo info)
        : owner_(std::move(owner)), image_(image), info_(info) {
        // Xlib finds the segment of an image's puts through this.
        image_->obdata = reinterpret_cast<char*>(&info_);
        owner_->live_.push_back(this);
    }

    ~Segment() override {
        auto& live = owner_->live_;
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        detachServer();
        // The data is the segment's, not Xlib's to free.
        image_->data = nullptr;
        XDestroyImage(image_);
        shmdt(info_.shmaddr);
    }

    raster::Pixel* pixels() override { return reinterpret_cast<raster::Pixel*>(image_->data); }

    XImage* image() const { return image_; }

    // The server lets go of the segment, and has done so on return.
    void detachServer() {
        if (!attached_) return;
        attached_ = false;
        if (!owner_->connected()) return;
        XShmDetach(owner_->display_, &info_);
        XSync(owner_->display_, False);
    }

  private:
    std::shared_ptr<X11SharedImages> owner_;
    XImage* image_;
    XShmSegmentInfo info_;
    bool attached_ = true;
};

std::shared_ptr<X11SharedImages> X11SharedImages::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = info.info.x11.display;
    const Window xWindow = info.info.x11.window;
    if (!localDisplay(display) || !XShmQueryExtension(display)) return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xWindow, &attributes)) return nullptr;
    if (!layoutIsOurs(attributes.visual, attributes.depth)) return nullptr;
    // A pixel of ours is four bytes in the host's order; the server must
    // read them the same way, since nothing converts them on the way.
    const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    if (ImageByteOrder(display) != hostOrder) return nullptr;
    GC gc = XCreateGC(display, xWindow, 0, nullptr);
    if (!gc) return nullptr;
    return std::shared_ptr<X11SharedImages>(
        new X11SharedImages(display, xWindow, attributes.visual, attributes.depth, gc));
}

X11SharedImages::X11SharedImages(Display* display, Window window, Visual* visual, int depth, GC gc)
    : display_(display), window_(window), visual_(visual), depth_(depth), gc_(gc) {}

X11SharedImages::~X11SharedImages() {
    disconnect();
}

bool X11SharedImages::connected() const {
    // Once the connection has broken, any request would only fail again.
    return display_ && !x11ConnectionLost();
}

void X11SharedImages::disconnect() {
    if (!display_) return;
    for (Segment* segment : live_) segment->detachServer();
    if (connected()) {
        XFreeGC(display_, gc_);
    } else {
        // Freeing it would send a request into the broken connection while
        // the process ends; it is left where a leak checker still sees it.
        abandonedGc = gc_;
    }
    display_ = nullptr;
}

std::unique_ptr<PixelMemory> X11SharedImages::allocate(int width, int height) {
    if (!connected() || width <= 0 || height <= 0) return nullptr;
    XShmSegmentInfo info{};
    XImage* image =
        XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &info,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return nullptr;
    // The framebuffer's rows are `width` pixels apart, without padding.
    if (image->bits_per_pixel != 32 ||
        image->bytes_per_line != width * static_cast<int>(sizeof(raster::Pixel))) {
        XDestroyImage(image);
        return nullptr;
    }
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * height;
    info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info.shmid < 0) {
        XDestroyImage(image);
        return nullptr;
    }
    void* address = shmat(info.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(info.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return nullptr;
    }
    info.shmaddr = static_cast<char*>(address);
    info.readOnly = True;
    image->data = info.shmaddr;
    const bool attached = attachToServer(display_, info);
    // Both sides hold the segment now (or the server never will), so it
    // can be marked for removal: it goes once the last of them lets go,
    // whatever becomes of the process.
    shmctl(info.shmid, IPC_RMID, nullptr);
    if (!attached) {
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(address);
        return nullptr;
    }
    return std::make_unique<Segment>(shared_from_this(), image, info);
}

const X11SharedImages::Segment* X11SharedImages::find(raster::Canvas frame) const {
    if (frame.stride != frame.width || frame.left != 0 || frame.top != 0) return nullptr;
    for (Segment* segment : live_) {
        const XImage* image = segment->image();
        if (reinterpret_cast<raster::Pixel*>(image->data) == frame.pixels &&
            image->width == frame.width && image->height == frame.height)
            return segment;
    }
    return nullptr;
}

bool X11SharedImages::holds(raster::Canvas frame) const {
    return find(frame) != nullptr;
}

bool X11SharedImages::put(raster::Canvas frame, int x, int y, int width, int height) {
    const Segment* segment = find(frame);
    if (!segment || !connected()) return false;
    XShmPutImage(display_, window_, gc_, segment->image(), x, y, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), False);
    XSync(display_, False);
    return true;
}

}  // namespace platform::sdl2
