// The arguments the layer answers itself, before the program starts,
// wherever they stand among the others: --help or -h (one screen of usage:
// what the program takes, the layer's settings, where the manual page is)
// and --version; --help wins when both are given. Every other command line
// goes to WinMain unchanged, as the platform passes it.
#pragma once

#include <cstdio>

namespace platform {

// True when the command line held one of them and its answer has been
// written to `out`: the process then ends with exit code 0 and no window.
// An answer that cannot be written ends the run with one line and exit
// code 2.
bool answeredCommandLine(int argc, char** argv, std::FILE* out);

}  // namespace platform
