// Writing WM_NAME, WM_ICON_NAME and _NET_WM_ICON with Xlib, on SDL's window.
#include "sdl2/x11/x11_properties.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>

#include "sdl2/x11/x11_window_of.h"

namespace platform::sdl2 {
namespace {

// The text in Latin-1, or nothing when a character has no Latin-1 form
// (or the UTF-8 is broken). ICCCM's STRING allows, of the control
// characters, only tab and newline.
std::optional<std::string> latin1Of(const std::string& utf8) {
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        unsigned code;
        if (byte < 0x80) {
            code = byte;
            i += 1;
        } else if ((byte & 0xE0) == 0xC0 && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            code = (byte & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            if (code < 0x80) return std::nullopt;  // an overlong form
            i += 2;
        } else {
            return std::nullopt;  // three bytes or more: beyond U+07FF, so beyond Latin-1
        }
        if (code > 0xFF || (code < 0x20 && code != '\t' && code != '\n') ||
            (code >= 0x7F && code < 0xA0))
            return std::nullopt;
        latin1 += static_cast<char>(code);
    }
    return latin1;
}

}  // namespace

void setX11Title(SDL_Window* window, const std::string& title) {
    const auto x11 = x11Of(window);
    if (!x11) return;
    const std::optional<std::string> latin1 = latin1Of(title);
    const Atom type = latin1 ? XA_STRING : XInternAtom(x11->display, "UTF8_STRING", False);
    const std::string& bytes = latin1 ? *latin1 : title;
    for (Atom property : {XA_WM_NAME, XA_WM_ICON_NAME})
        XChangeProperty(x11->display, x11->window, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
    XFlush(x11->display);
}

void setX11Icon(SDL_Window* window, const std::vector<IconImage>& sizes) {
    const auto x11 = x11Of(window);
    if (!x11 || sizes.empty()) return;
    // Each size as its width, its height and its pixels, one after another;
    // Xlib takes 32-bit items in longs, whatever a long's size.
    std::vector<long> data;
    for (const IconImage& image : sizes) {
        data.push_back(image.size);
        data.push_back(image.size);
        for (std::uint32_t pixel : image.pixels) data.push_back(static_cast<long>(pixel));
    }
    XChangeProperty(x11->display, x11->window, XInternAtom(x11->display, "_NET_WM_ICON", False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
    XFlush(x11->display);
}

int x11DesktopScale(SDL_Window* window) {
    const auto display = x11Of(window);
    if (!display) return 1;
    const char* resources = XResourceManagerString(display->display);
    if (!resources) return 1;
    const std::string text(resources);
    const std::string key = "Xft.dpi:";
    const std::size_t at = text.find(key);
    if (at == std::string::npos || (at > 0 && text[at - 1] != '\n')) return 1;
    const double dpi = std::atof(text.c_str() + at + key.size());
    return dpi >= 96 ? static_cast<int>(dpi / 96) : 1;
}

}  // namespace platform::sdl2
