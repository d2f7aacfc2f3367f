// The two arguments the layer answers itself, before the program starts:
// --help (one screen of usage: what the program takes, the layer's
// settings, where the manual page is) and --version. Every other command
// line goes to WinMain unchanged, as the platform passes it.
#pragma once

#include <cstdio>

namespace platform {

// True when the command line was one of the two and its answer has been
// written to `out`: the process then ends with exit code 0 and no window.
bool answeredCommandLine(int argc, char** argv, std::FILE* out);

}  // namespace platform
