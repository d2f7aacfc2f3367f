# Cross-building the programs for 32-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-i686): cmake --preset windows.
#
# The executables need only the system's DLLs: the C++ and GCC runtimes are
# linked in statically, and the win32 thread model needs no pthread DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Scalar SSE2 arithmetic, as on x86-64. With the x87 unit GCC keeps floats
# and doubles in 80-bit registers and rounds them only when they happen to
# be spilled, so a stored float would not be rounded once, where the code
# says, and the pictures would depend on register allocation.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
