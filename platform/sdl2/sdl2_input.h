// Keyboard and mouse events from SDL as the messages a window gets.
//
// Keys become WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP while
// Alt is held (and for Alt itself), with the platform's virtual-key code
// in the word parameter and, in the long parameter, a repeat count of 1,
// the PC keyboard's scan code, the extended-key flag, the Alt flag (bit
// 29), the previous key state (bit 30) and the transition (bit 31).
// Virtual keys are produced for letters and digits (by the layout's
// meaning, falling back to the key's position for other scripts), space,
// Return, Escape, Backspace, Tab, the arrows, Shift, Ctrl, Alt and F1 to
// F12; other keys give no message. The mouse gives WM_MOUSEMOVE, the left,
// right and middle button messages and WM_MOUSEWHEEL (vertical only), with
// MK_* flags and client coordinates (screen coordinates for the wheel, as
// on the platform). No double clicks, no extra buttons, no characters:
// TranslateMessage makes those.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "backend/backend.h"

namespace platform::sdl2 {

// The message for a key event, or nothing for keys the layer has no
// virtual key for.
std::optional<BackendEvent> keyMessage(const SDL_KeyboardEvent& key);

// The mouse's messages. It follows which buttons are held from event to
// event, since the button events themselves say only what changed.
class MouseInput {
  public:
    // `modifiers` is the keyboard's SDL_Keymod when the event happened;
    // `origin` is where the client area's top-left corner is on the screen.
    std::optional<BackendEvent> translate(const SDL_Event& event, std::uint16_t modifiers,
                                          SDL_Point origin);

  private:
    std::uint32_t buttons_ = 0;  // SDL_BUTTON_LMASK and the like
};

}  // namespace platform::sdl2
