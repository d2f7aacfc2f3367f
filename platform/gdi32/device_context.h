// Device contexts: what drawing goes into and with what.
//
// Every window has its own device context for its whole life, as with
// CS_OWNDC: the selected pen and brush, the current position and the fill
// mode persist from paint to paint. A new one has the black one-pixel pen,
// the white brush, ALTERNATE filling and the position (0, 0).
#pragma once

#include <memory>

#include "gdi32/framebuffer.h"
#include "winapi.h"

namespace platform::gdi {

struct PathState;

struct DeviceContext {
    HDC handle = nullptr;
    Framebuffer* target = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    POINT position{0, 0};
    int fillMode = ALTERNATE;
    std::shared_ptr<PathState> path;  // null until the first BeginPath
};

HDC createDeviceContext(Framebuffer& target);
// Releases the selections, so that the objects can be deleted afterwards.
void destroyDeviceContext(HDC handle);
DeviceContext* findDeviceContext(HDC handle);

}  // namespace platform::gdi
