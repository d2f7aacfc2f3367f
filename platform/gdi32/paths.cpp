// Paths and Bézier curves.
//
//   BeginPath          starts a new path (an earlier one is discarded)
//   MoveToEx, LineTo   inside a path: start a figure, add a straight piece
//   PolyBezier         3n + 1 points, the first starting a figure; inside a
//                      path it adds to it, outside it strokes with the pen
//   EndPath            closes the bracket; the path is ready for use
//   StrokeAndFillPath  closes every figure, fills the inside with the brush
//                      in the polygon fill mode, strokes the outline with
//                      the pen on top, and uses the path up
//
// The pen strokes as pen.h says. Everything is clipped to what the device
// context may draw on and safe for any 32-bit coordinates.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/failures.h"
#include "core/trace.h"
#include "gdi32/device_context.h"
#include "gdi32/gdi_objects.h"
#include "gdi32/gdi_state.h"
#include "gdi32/path.h"
#include "gdi32/pen.h"
#include "raster/bezier.h"

namespace platform::gdi {

PathState* buildingPath(DeviceContext& context) {
    return context.buildingPath() ? context.path.get() : nullptr;
}

raster::PointD toPoint(POINT p) {
    return {double(p.x), double(p.y)};
}

// The polyline of the curves through `points` (3n + 1 of them).
raster::Contour flattenedCurves(const POINT* points, DWORD count) {
    raster::Contour figure;
    figure.points.push_back(toPoint(points[0]));
    for (DWORD i = 1; i + 2 < count; i += 3)
        raster::flattenCubic(toPoint(points[i - 1]), toPoint(points[i]), toPoint(points[i + 1]),
                             toPoint(points[i + 2]), kFlatteningTolerance, figure.points);
    return figure;
}

// Tells the framebuffer where the figures may have drawn: their box and the
// pen's reach around it. A figure with a point that is not finite, or far
// out, counts as reaching everywhere.
void noteFiguresDrawn(DeviceContext& context, std::span<const raster::Contour> figures,
                      std::int64_t reach) {
    constexpr double kFar = 1 << 30;
    double left = kFar, top = kFar, right = -kFar, bottom = -kFar;
    for (const raster::Contour& figure : figures)
        for (const raster::PointD& p : figure.points) {
            if (!(std::abs(p.x) < kFar && std::abs(p.y) < kFar)) {
                noteDrawn(context, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
                return;
            }
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    if (left > right) return;
    noteDrawn(context, static_cast<std::int64_t>(std::floor(left)) - reach,
              static_cast<std::int64_t>(std::floor(top)) - reach,
              static_cast<std::int64_t>(std::ceil(right)) + reach + 1,
              static_cast<std::int64_t>(std::ceil(bottom)) + reach + 1);
}

std::string pointList(const POINT* points, DWORD count) {
    std::string text = "{";
    for (DWORD i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    }
    return text + "}";
}

bool addLineToPath(DeviceContext& context, POINT from, POINT to) {
    PathState* path = buildingPath(context);
    if (!path) return false;
    if (path->figures.empty() || path->figures.back().closed)
        path->figures.push_back(raster::Contour{{toPoint(from)}, false});
    path->figures.back().points.push_back(toPoint(to));
    return true;
}

void startFigure(DeviceContext& context, POINT at) {
    PathState* path = buildingPath(context);
    if (!path) return;
    // A figure of a single point draws nothing; the next one replaces it.
    if (!path->figures.empty() && path->figures.back().points.size() == 1) path->figures.pop_back();
    path->figures.push_back(raster::Contour{{toPoint(at)}, false});
}

}  // namespace platform::gdi

using namespace platform;

BOOL WINAPI BeginPath(HDC hdc) {
    trace::Call call("BeginPath");
    call.handle(hdc);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::BeginPath) || !context) return call.result(FALSE);
    if (!context->path) context->path = std::make_shared<gdi::PathState>();
    gdi::forgetLineContext();
    context->path->stage = gdi::PathState::Stage::Building;
    context->path->figures.clear();
    return call.result(TRUE);
}

BOOL WINAPI EndPath(HDC hdc) {
    trace::Call call("EndPath");
    call.handle(hdc);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::EndPath) || !context || !gdi::buildingPath(*context))
        return call.result(FALSE);
    context->path->stage = gdi::PathState::Stage::Ready;
    return call.result(TRUE);
}

BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt) {
    trace::Call call("PolyBezier");
    call.handle(hdc).raw(apt ? gdi::pointList(apt, cpt) : "NULL").integer(cpt);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::PolyBezier) || !context || !apt || cpt == 0 || cpt % 3 != 1)
        return call.result(FALSE);
    raster::Contour figure = gdi::flattenedCurves(apt, cpt);
    if (gdi::PathState* path = gdi::buildingPath(*context)) {
        if (!path->figures.empty() && path->figures.back().points.size() == 1)
            path->figures.pop_back();
        path->figures.push_back(std::move(figure));
        return call.result(TRUE);
    }
    const gdi::Pen& pen = context->penValue;
    gdi::strokeFigures(gdi::drawingCanvas(*context), pen, std::span(&figure, 1));
    gdi::noteFiguresDrawn(*context, std::span(&figure, 1), std::int64_t{pen.width} / 2 + 1);
    return call.result(TRUE);
}

BOOL WINAPI StrokeAndFillPath(HDC hdc) {
    trace::Call call("StrokeAndFillPath");
    call.handle(hdc);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::StrokeAndFillPath) || !context || !context->path ||
        context->path->stage != gdi::PathState::Stage::Ready)
        return call.result(FALSE);
    std::vector<raster::Contour> figures = std::move(context->path->figures);
    context->path->figures.clear();
    context->path->stage = gdi::PathState::Stage::Empty;
    for (raster::Contour& figure : figures) figure.closed = true;

    // The fill first and the stroke on top: pixels under the stroke take
    // the pen's colour, the rest of the inside the brush's.
    const gdi::Brush* brush = gdi::findBrush(context->brush);
    const gdi::Pen& pen = context->penValue;
    if (brush && !brush->hollow)
        raster::fillPolygon(
            gdi::drawingCanvas(*context), figures,
            context->fillMode == WINDING ? raster::FillRule::NonZero : raster::FillRule::EvenOdd,
            raster::pixelFromColorref(brush->colour));
    gdi::strokeFigures(gdi::drawingCanvas(*context), pen, figures);
    gdi::noteFiguresDrawn(*context, figures, std::int64_t{pen.width} / 2 + 1);
    return call.result(TRUE);
}
