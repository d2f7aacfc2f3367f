// Giving memory back to the system once large buffers are gone.
//
// The C library keeps freed memory for later allocations. Past some
// megabytes a buffer gets pages of its own, which go back when it is freed,
// but the library raises that limit whenever such a buffer is freed, so
// that buffers of a few tens of megabytes then come from the heap, and what
// the heap held stays with the process after the window has shrunk. After
// the layer frees a window-sized buffer much larger than its successor it
// asks the library to return what is free.
#pragma once

namespace platform {

void returnFreedMemory();

}  // namespace platform
