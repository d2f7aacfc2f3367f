// The path of a device context: figures built between BeginPath and
// EndPath, kept flattened to device-space polylines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gdi32/device_context.h"
#include "raster/polygon_fill.h"

namespace platform::gdi {

// Béziers are flattened to within a quarter of a pixel.
constexpr double kFlatteningTolerance = 0.25;

struct PathState {
    enum class Stage { Empty, Building, Ready };
    Stage stage = Stage::Empty;
    std::vector<raster::Contour> figures;
};

inline bool DeviceContext::buildingPath() const {
    return path && path->stage == PathState::Stage::Building;
}

// While a path is being built, MoveToEx starts a new figure at `at`...
void startFigure(DeviceContext& context, POINT at);
// ... and LineTo adds the segment to it, returning true.
bool addLineToPath(DeviceContext& context, POINT from, POINT to);

// What the path calls share with the shapes (shapes.cpp).
PathState* buildingPath(DeviceContext& context);
raster::PointD toPoint(POINT p);
// The polyline of the curves through `points` (3n + 1 of them).
raster::Contour flattenedCurves(const POINT* points, DWORD count);
// Tells the framebuffer where the figures may have drawn, with the pen's
// reach around them.
void noteFiguresDrawn(DeviceContext& context, std::span<const raster::Contour> figures,
                      std::int64_t reach);
// The points as the trace writes them: {x,y x,y ...}.
std::string pointList(const POINT* points, DWORD count);

}  // namespace platform::gdi
