#include "core/freed_memory.h"

// Included for the macro alone: every C library header says which library
// it is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void returnFreedMemory() {
#if defined(__GLIBC__)
    // Also releases free pages in the middle of the heap, not only at its top.
    malloc_trim(0);
#endif
}

}  // namespace platform
