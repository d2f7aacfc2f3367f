// Standard input, output and error as the layer relies on them.
//
// A process started with one of them closed (`2>&-`) would give that
// number to the first file the layer opens, and the layer's own messages
// would land inside a trace or a GIF. Each closed one is opened on
// /dev/null instead, first thing, so that the layer's files never take
// descriptors 0 to 2.
#pragma once

#include <string_view>

namespace platform {

void openClosedStandardStreams();

// The descriptor a path names by number rather than by a file:
// /dev/stdin, /dev/stdout and /dev/stderr (0 to 2), /dev/fd/N and
// /proc/self/fd/N; -1 for any other path. Such a path is written through
// the descriptor the process has, never reopened: reopened, it would get an
// offset of its own and write over what the descriptor writes.
int namedDescriptor(std::string_view path);

}  // namespace platform
