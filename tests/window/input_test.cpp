// Keyboard and mouse events as the messages a window gets: the message,
// the virtual key and the bits of the long parameter that programs and
// DefWindowProcA read (Alt+F4 closes only with bit 29 set).
#include <gtest/gtest.h>

#include <vector>

#include "sdl2/sdl2_input.h"
#include "winapi.h"

namespace {

using platform::BackendEvent;
using platform::sdl2::keyMessage;
using platform::sdl2::MouseInput;

// Builds an SDL key event by hand, so the translation can be tested with no window and no SDL
// event loop. The value-initialised struct leaves the fields not set here, such as the window id,
// at zero.
SDL_KeyboardEvent key(Uint32 type, SDL_Keycode sym, SDL_Scancode code, Uint16 mod = KMOD_NONE,
                      Uint8 repeat = 0) {
    SDL_KeyboardEvent event{};
    event.type = type;
    // SDL gives the press or release twice, in type and in state. Both are set to agree, so a case
    // holds whichever of them the translation reads.
    event.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.repeat = repeat;
    event.keysym.sym = sym;
    event.keysym.scancode = code;
    event.keysym.mod = mod;
    return event;
}

struct KeyCase {
    const char* what;
    SDL_KeyboardEvent event;
    // The WM_SYS form is expected while Alt is held, left or right, and for the Alt key itself,
    // even on its release, where the modifiers no longer include it.
    std::uint32_t message;
    // Letters and digits use their upper-case ASCII code, so z with or without Shift is 'Z'.
    std::uintptr_t virtualKey;
    // Bits 0-15 are the repeat count, 16-23 the scan code, 24 marks an extended key, 29 Alt held,
    // 30 that the key was down before, 31 a release. 0xE03E0001 is thus F4 (0x3E) with bits 29, 30
    // and 31. Where intptr_t has 64 bits these values are positive, so a sign-extended result
    // would not match.
    std::intptr_t lParam;
};

TEST(KeyMessages, CarryTheVirtualKeyAndThePlatformsLongParameter) {
    // The keycode 0x0444 has no Latin letter, so 'A' there can come only from the scan code.
    const KeyCase cases[] = {
        {"a pressed", key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), WM_KEYDOWN, 'A', 0x001E0001},
        {"a released", key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), WM_KEYUP, 'A', 0xC01E0001},
        {"a repeated", key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 1), WM_KEYDOWN, 'A',
         0x401E0001},
        {"shift+z", key(SDL_KEYDOWN, SDLK_z, SDL_SCANCODE_Z, KMOD_LSHIFT), WM_KEYDOWN, 'Z',
         0x002C0001},
        {"7", key(SDL_KEYDOWN, SDLK_7, SDL_SCANCODE_7), WM_KEYDOWN, '7', 0x00080001},
        {"0", key(SDL_KEYDOWN, SDLK_0, SDL_SCANCODE_0), WM_KEYDOWN, '0', 0x000B0001},
        {"F1", key(SDL_KEYDOWN, SDLK_F1, SDL_SCANCODE_F1), WM_KEYDOWN, 0x70, 0x003B0001},
        {"F12", key(SDL_KEYDOWN, SDLK_F12, SDL_SCANCODE_F12), WM_KEYDOWN, 0x7B, 0x00580001},
        {"Escape", key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), WM_KEYDOWN, VK_ESCAPE,
         0x00010001},
        {"right arrow, an extended key", key(SDL_KEYDOWN, SDLK_RIGHT, SDL_SCANCODE_RIGHT),
         WM_KEYDOWN, VK_RIGHT, 0x014D0001},
        {"right Ctrl", key(SDL_KEYDOWN, SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL), WM_KEYDOWN,
         VK_CONTROL, 0x011D0001},
        {"a Cyrillic letter, named by position", key(SDL_KEYDOWN, 0x0444, SDL_SCANCODE_A),
         WM_KEYDOWN, 'A', 0x001E0001},
        {"Alt pressed", key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), WM_SYSKEYDOWN,
         VK_MENU, 0x20380001},
        {"F4 with Alt held", key(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), WM_SYSKEYDOWN,
         VK_F4, 0x203E0001},
        {"F4 released, Alt held", key(SDL_KEYUP, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), WM_SYSKEYUP,
         VK_F4, 0xE03E0001},
        {"Alt released", key(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT), WM_SYSKEYUP, VK_MENU,
         0xC0380001},
        {"x with right Alt held", key(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_RALT),
         WM_SYSKEYDOWN, 'X', 0x202D0001},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto message = keyMessage(c.event);
        // An assertion that ends the test, because the lines below dereference the optional.
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->kind, BackendEvent::Kind::Input);
        EXPECT_EQ(message->message, c.message);
        EXPECT_EQ(message->wParam, c.virtualKey);
        EXPECT_EQ(message->lParam, c.lParam) << std::hex << message->lParam;
    }
}

TEST(KeyMessages, KeysWithoutAVirtualKeyGiveNone) {
    // The braced list lives until the loop ends, so the reference to its elements stays valid.
    for (const SDL_KeyboardEvent& event : {key(SDL_KEYDOWN, SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK),
                                           key(SDL_KEYDOWN, SDLK_F13, SDL_SCANCODE_F13),
                                           key(SDL_KEYUP, SDLK_KP_5, SDL_SCANCODE_KP_5)})
        EXPECT_FALSE(keyMessage(event).has_value()) << event.keysym.sym;
}

SDL_Event button(Uint32 type, Uint8 which, int x, int y) {
    SDL_Event event{};
    // The type member shares its place with event.type in SDL's union, so this also sets the
    // general type. The state member stays 0, which is SDL_RELEASED even for a press: press and
    // release differ here by type alone.
    event.button.type = type;
    event.button.button = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event motion(Uint32 state, int x, int y) {
    SDL_Event event{};
    event.motion.type = SDL_MOUSEMOTION;
    // A mask of the buttons held, which must agree with the presses and releases of the earlier
    // steps.
    event.motion.state = state;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event wheel(float notches, Uint32 direction, int x, int y) {
    SDL_Event event{};
    event.wheel.type = SDL_MOUSEWHEEL;
    event.wheel.preciseY = notches;
    // The cast truncates towards zero: half a notch gives y = 0, and just preciseY still holds the
    // 0.5 that must become 60.
    event.wheel.y = static_cast<Sint32>(notches);
    event.wheel.direction = direction;
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    return event;
}

struct MouseStep {
    const char* what;
    SDL_Event event;
    // Handed over separately, because SDL's mouse events carry no modifier state.
    Uint16 modifiers;
    std::uint32_t message;
    // The low word holds the MK_ flags: a press includes its own button, a release does not. For
    // the wheel, the high word is the signed distance, 120 a notch, so -1 notch is 0xFF88.
    std::uintptr_t wParam;
    // The x is in the low word and the y in the high one, each cut to 16 bits: (-5, 30) becomes
    // 0x001EFFFB.
    std::intptr_t lParam;
};

// One gesture, event after event, since the flags depend on what came before.
TEST(MouseMessages, FollowTheButtonsHeldAndTheModifiers) {
    // Where the client area lies on the screen. It counts for the wheel steps, where (5, 6)
    // becomes (105, 206); the other steps expect client coordinates unchanged.
    const SDL_Point origin{100, 200};
    const std::vector<MouseStep> steps = {
        {"move, nothing held", motion(0, 10, 20), KMOD_NONE, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
        {"left pressed", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), KMOD_NONE,
         WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)},
        {"right pressed with Shift", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 11, 21),
         KMOD_LSHIFT, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, MAKELPARAM(11, 21)},
        {"left released", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22), KMOD_NONE,
         WM_LBUTTONUP, MK_RBUTTON, MAKELPARAM(12, 22)},
        {"dragged left of the window", motion(SDL_BUTTON_RMASK, -5, 30), KMOD_NONE, WM_MOUSEMOVE,
         MK_RBUTTON, MAKELPARAM(-5, 30)},
        {"right released", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 2), KMOD_NONE,
         WM_RBUTTONUP, 0, MAKELPARAM(1, 2)},
        {"middle pressed with Ctrl", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 3, 4),
         KMOD_RCTRL, WM_MBUTTONDOWN, MK_MBUTTON | MK_CONTROL, MAKELPARAM(3, 4)},
        {"wheel away, in screen coordinates", wheel(1, SDL_MOUSEWHEEL_NORMAL, 5, 6), KMOD_NONE,
         WM_MOUSEWHEEL, (120u << 16) | MK_MBUTTON, MAKELPARAM(105, 206)},
        {"wheel towards the user", wheel(-1, SDL_MOUSEWHEEL_NORMAL, 5, 6), KMOD_NONE, WM_MOUSEWHEEL,
         (0xFF88u << 16) | MK_MBUTTON, MAKELPARAM(105, 206)},
        {"wheel with flipped direction", wheel(-1, SDL_MOUSEWHEEL_FLIPPED, 5, 6), KMOD_NONE,
         WM_MOUSEWHEEL, (120u << 16) | MK_MBUTTON, MAKELPARAM(105, 206)},
        {"half a notch", wheel(0.5f, SDL_MOUSEWHEEL_NORMAL, 0, 0), KMOD_NONE, WM_MOUSEWHEEL,
         (60u << 16) | MK_MBUTTON, MAKELPARAM(100, 200)},
    };
    // One object for the whole gesture. The wheel events say nothing of buttons, so their
    // MK_MBUTTON must be remembered from the middle press, which no step releases. Reordering or
    // removing steps changes the flags later ones expect.
    MouseInput mouse;
    for (const MouseStep& step : steps) {
        SCOPED_TRACE(step.what);
        const auto message = mouse.translate(step.event, step.modifiers, origin);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->message, step.message);
        EXPECT_EQ(message->wParam, step.wParam) << std::hex << message->wParam;
        EXPECT_EQ(message->lParam, step.lParam) << std::hex << message->lParam;
    }
}

TEST(MouseMessages, ExtraButtonsAndIdleWheelsGiveNone) {
    MouseInput mouse;
    const SDL_Point origin{0, 0};
    EXPECT_FALSE(mouse.translate(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1), 0, origin));
    // A wheel event with no movement must not become a WM_MOUSEWHEEL with distance 0.
    EXPECT_FALSE(mouse.translate(wheel(0, SDL_MOUSEWHEEL_NORMAL, 1, 1), 0, origin));
}

}  // namespace
