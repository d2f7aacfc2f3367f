// The C library's wide-character fill, which the rasterizer fills long
// spans with (raster/canvas.h), as a loop that the compiler turns into
// 128-bit stores (this file is built with -msimd128): emscripten's own is a
// store of one 32-bit value at a time, which made erasing a frame several
// times slower than natively. Being defined here, it is the one linked.
#include <cwchar>

extern "C" wchar_t* wmemset(wchar_t* destination, wchar_t value, std::size_t count) {
    wchar_t* out = destination;
    for (std::size_t i = 0; i < count; ++i) out[i] = value;
    return destination;
}
