// A modal message box on the display, through SDL's own simple box.
//
// SDL draws it with the X server's core fonts, in a child process, and
// returns once it is dismissed (its button, Return, Escape or a close
// request). The error icon is used for MB_ICONERROR, the information icon
// for everything else; there is one button whatever the type asks for.
#pragma once

#include <cstdint>
#include <string>

namespace platform::sdl2 {

// False when SDL could not show it.
bool showMessageBox(const std::string& caption, const std::string& text, std::uint32_t type);

}  // namespace platform::sdl2
