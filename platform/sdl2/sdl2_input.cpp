// The tables and bit layouts of keyboard and mouse messages.
#include "sdl2/sdl2_input.h"

#include <cmath>

#include "winapi.h"

namespace platform::sdl2 {
namespace {

// The layer's virtual-key code for a key, by what the layout says it means;
// 0 for none.
std::uint32_t virtualKeyOf(SDL_Keycode sym) {
    // SDL's keycode for a letter is its lowercase character and the virtual key is the capital, so
    // SDLK_c becomes 'A' + 2, which is 'C'.
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + static_cast<std::uint32_t>(sym - SDLK_a);
    // The keypad's digits have keycodes of their own, match nothing here or by position, and so
    // give no message.
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<std::uint32_t>(sym);
    // Function keys are consecutive in both numberings, so F1 is three
    // codes before F4.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return VK_F4 - 3 + static_cast<std::uint32_t>(sym - SDLK_F1);
    switch (sym) {
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        default:
            return 0;
    }
}

// With a layout for another script the letter keys carry no Latin letter;
// the platform then names them by position, as a US keyboard would.
std::uint32_t virtualKeyByPosition(SDL_Scancode code) {
    // keyMessage asks this only after virtualKeyOf gave 0: with a Cyrillic layout the key at the
    // US Q position gives 'Q'.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return 'A' + static_cast<std::uint32_t>(code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return '1' + static_cast<std::uint32_t>(code - SDL_SCANCODE_1);
    // SDL numbers 0 after 9, so carrying on from '1' would give ':' here.
    if (code == SDL_SCANCODE_0) return '0';
    return 0;
}

struct ScanCode {
    std::uint32_t code = 0;
    bool extended = false;
};

// The PC keyboard's scan code (set 1) of the keys that have a virtual key.
// Letters are listed A to Z; the digit row runs 1 to 9 then 0 in both
// numberings.
ScanCode scanCodeOf(SDL_Scancode code) {
    static constexpr std::uint8_t letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return {letters[code - SDL_SCANCODE_A]};
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)
        return {0x02 + static_cast<std::uint32_t>(code - SDL_SCANCODE_1)};
    // F1 to F10 run from 0x3B to 0x44; F11 and F12 do not continue that run and are listed below.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10)
        return {0x3B + static_cast<std::uint32_t>(code - SDL_SCANCODE_F1)};
    switch (code) {
        case SDL_SCANCODE_F11:
            return {0x57};
        case SDL_SCANCODE_F12:
            return {0x58};
        case SDL_SCANCODE_ESCAPE:
            return {0x01};
        case SDL_SCANCODE_BACKSPACE:
            return {0x0E};
        case SDL_SCANCODE_TAB:
            return {0x0F};
        case SDL_SCANCODE_RETURN:
            return {0x1C};
        // Keypad Enter shares both the virtual key and the scan code of Return, so the extended
        // flag is all that separates their messages.
        case SDL_SCANCODE_KP_ENTER:
            return {0x1C, true};
        case SDL_SCANCODE_SPACE:
            return {0x39};
        case SDL_SCANCODE_LCTRL:
            return {0x1D};
        case SDL_SCANCODE_RCTRL:
            return {0x1D, true};
        case SDL_SCANCODE_LSHIFT:
            return {0x2A};
        case SDL_SCANCODE_RSHIFT:
            return {0x36};
        case SDL_SCANCODE_LALT:
            return {0x38};
        case SDL_SCANCODE_RALT:
            return {0x38, true};
        case SDL_SCANCODE_UP:
            return {0x48, true};
        case SDL_SCANCODE_LEFT:
            return {0x4B, true};
        case SDL_SCANCODE_RIGHT:
            return {0x4D, true};
        case SDL_SCANCODE_DOWN:
            return {0x50, true};
        // A key can have a virtual key by its meaning and still sit at a position not listed here;
        // its message then carries scan code 0.
        default:
            return {};
    }
}

BackendEvent inputEvent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    BackendEvent event;
    event.kind = BackendEvent::Kind::Input;
    event.message = message;
    event.wParam = wParam;
    event.lParam = lParam;
    return event;
}

std::uintptr_t mouseKeys(std::uint32_t buttons, std::uint16_t modifiers) {
    std::uintptr_t keys = 0;
    if (buttons & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) keys |= MK_MBUTTON;
    if (modifiers & KMOD_SHIFT) keys |= MK_SHIFT;
    if (modifiers & KMOD_CTRL) keys |= MK_CONTROL;
    return keys;
}

// Each coordinate keeps its low 16 bits, x in the low word and y in the high one. A negative one,
// from a pointer dragged out of the window, stays in two's complement: -5 becomes 0xFFFB.
std::intptr_t pointParameter(int x, int y) {
    return MAKELPARAM(x, y);
}

}  // namespace

std::optional<BackendEvent> keyMessage(const SDL_KeyboardEvent& key) {
    std::uint32_t virtualKey = virtualKeyOf(key.keysym.sym);
    if (!virtualKey) virtualKey = virtualKeyByPosition(key.keysym.scancode);
    if (!virtualKey) return std::nullopt;

    const bool down = key.type == SDL_KEYDOWN;
    const bool altHeld = (key.keysym.mod & KMOD_ALT) != 0;
    // Alt's own release is still a system key, though Alt is no longer held.
    const bool system = altHeld || virtualKey == VK_MENU;
    // The scan code follows the position even where the virtual key came from the meaning: on a
    // French layout the key at the US Q position gives 'A' with Q's scan code.
    const ScanCode scan = scanCodeOf(key.keysym.scancode);
    // Pressing A alone gives 0x001E0001, and releasing it adds bits 30 and 31 for 0xC01E0001. The
    // Right arrow, an extended key, gives 0x014D0001 when pressed.
    std::uint32_t bits = 1 | (scan.code << 16);
    if (scan.extended) bits |= 1u << 24;
    if (altHeld) bits |= 1u << 29;
    // The key was already down before a release or a repeat; only a first press leaves this bit
    // clear.
    if (!down || key.repeat) bits |= 1u << 30;
    if (!down) bits |= 1u << 31;
    const std::uint32_t message =
        down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // The bits form a 32-bit value, widened without its sign as on the
    // platform's 64-bit builds.
    return inputEvent(message, virtualKey, static_cast<std::intptr_t>(bits));
}

std::optional<BackendEvent> MouseInput::translate(const SDL_Event& event, std::uint16_t modifiers,
                                                  SDL_Point origin) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            // A motion event carries the whole set of held buttons, so it replaces the record and
            // corrects it if a button event never arrived.
            buttons_ = event.motion.state;
            return inputEvent(WM_MOUSEMOVE, mouseKeys(buttons_, modifiers),
                              pointParameter(event.motion.x, event.motion.y));
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            std::uint32_t message = 0;
            switch (event.button.button) {
                case SDL_BUTTON_LEFT:
                    message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                    break;
                case SDL_BUTTON_RIGHT:
                    message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                    break;
                case SDL_BUTTON_MIDDLE:
                    message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
                    break;
                default:
                    // Returning here leaves buttons_ as it was. A motion event may still put an
                    // extra button's bit there, which mouseKeys passes over.
                    return std::nullopt;
            }
            // The record changes before the flags are made from it, so WM_LBUTTONDOWN includes
            // MK_LBUTTON and WM_LBUTTONUP does not.
            if (down)
                buttons_ |= SDL_BUTTON(event.button.button);
            else
                buttons_ &= ~SDL_BUTTON(event.button.button);
            return inputEvent(message, mouseKeys(buttons_, modifiers),
                              pointParameter(event.button.x, event.button.y));
        }
        case SDL_MOUSEWHEEL: {
            // One notch is 120 on the platform; finer wheels give fractions.
            float notches = event.wheel.preciseY;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // A quarter notch gives 30 and a full notch towards the user -120. Fractions are
            // rounded event by event, with no remainder carried over.
            const long delta = std::lround(notches * 120.0f);
            // A purely horizontal scroll ends here, as does a movement under 1/240 of a notch.
            if (delta == 0) return std::nullopt;
            // Narrowing to 16 bits first keeps a negative delta's sign out of the bits above the
            // word: -120 becomes 0xFF88, and with Ctrl held the whole parameter is 0xFF880008.
            const std::uintptr_t wParam =
                (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16) |
                mouseKeys(buttons_, modifiers);
            // The pointer's place in the window is added to the window's origin: (20, 30) in a
            // window at (100, 50) gives (120, 80). EventTranslator therefore leaves wheel events
            // undivided by the zoom, as screen coordinates count real pixels.
            return inputEvent(
                WM_MOUSEWHEEL, wParam,
                pointParameter(origin.x + event.wheel.mouseX, origin.y + event.wheel.mouseY));
        }
        default:
            return std::nullopt;
    }
}

}  // namespace platform::sdl2
