// The platform's message-box types as SDL's.
#include "sdl2/sdl2_message_box.h"

#include <SDL.h>

#include "sdl2/message_box_child.h"
#include "winapi.h"

namespace platform::sdl2 {

bool showMessageBox(const std::string& caption, const std::string& text, std::uint32_t type) {
    // The icon is one value in bits 4 to 7 of the type, not a set of flags.
    constexpr std::uint32_t iconBits = 0xF0;
    const Uint32 icon =
        (type & iconBits) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    prepareMessageBoxChild();
    // A box without an owner, as MessageBoxA(NULL, ...) asks for.
    return SDL_ShowSimpleMessageBox(icon, caption.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace platform::sdl2
