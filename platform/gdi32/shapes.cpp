// Lines and shapes beyond MoveToEx and LineTo.
//
//   Polyline      segments through the points, as LineTo would draw them;
//                 the current position is neither used nor changed
//   PolylineTo    LineTo to each point in turn
//   Polygon       the closed figure filled with the brush in the polygon
//                 fill mode and outlined with the pen
//   PolyBezierTo  3n points: curves from the current position, each
//                 through two control points to its end, which becomes
//                 the current position
//   CloseFigure   in a path: closes the figure being built; the next
//                 piece starts a new one at the current position
//   Rectangle     the outline with the pen on the border of
//                 [left, right - 1] x [top, bottom - 1] (the right and
//                 bottom edges excluded), the inside filled with the
//                 brush; with a null pen the fill covers
//                 [left, right - 1) x [top, bottom - 1)
//   Ellipse       the layer's own rule, since the platform's pixels are not
//                 publicly described: the ellipse inscribed in the same box
//                 as Rectangle's outline, as four cubic Bézier quarters
//                 flattened like PolyBezier's, filled with the brush and
//                 stroked with the pen as a path is
//
// Inside a path bracket each adds its figures to the path instead of
// drawing (Rectangle and Ellipse a closed figure of their outline).
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/failures.h"
#include "core/trace.h"
#include "gdi32/device_context.h"
#include "gdi32/gdi_objects.h"
#include "gdi32/gdi_state.h"
#include "gdi32/path.h"
#include "gdi32/pen.h"
#include "raster/bezier.h"

namespace platform::gdi {
namespace {

std::int64_t penReach(const Pen& pen) {
    return std::int64_t{pen.width} / 2 + 1;
}

// Segments as LineTo draws them, from `from` through `points`.
void strokeChain(DeviceContext& context, POINT from, const POINT* points, std::size_t count) {
    const Pen& pen = context.penValue;
    if (pen.style == PS_NULL) return;
    const raster::Canvas canvas = drawingCanvas(context);
    const std::int64_t reach = penReach(pen);
    for (std::size_t i = 0; i < count; ++i) {
        const POINT to = points[i];
        strokeSegment(canvas, pen, from, to);
        noteDrawn(context, std::int64_t{std::min(from.x, to.x)} - reach,
                  std::int64_t{std::min(from.y, to.y)} - reach,
                  std::int64_t{std::max(from.x, to.x)} + reach,
                  std::int64_t{std::max(from.y, to.y)} + reach);
        from = to;
    }
}

// Closed figures, filled with the brush in the fill mode and stroked with
// the pen on top, as StrokeAndFillPath draws a path.
void fillAndStroke(DeviceContext& context, std::vector<raster::Contour>& figures) {
    for (raster::Contour& figure : figures) figure.closed = true;
    const Brush* brush = findBrush(context.brush);
    const Pen& pen = context.penValue;
    if (brush && !brush->hollow)
        raster::fillPolygon(
            drawingCanvas(context), figures,
            context.fillMode == WINDING ? raster::FillRule::NonZero : raster::FillRule::EvenOdd,
            raster::pixelFromColorref(brush->colour));
    strokeFigures(drawingCanvas(context), pen, figures);
    noteFiguresDrawn(context, figures, penReach(pen));
}

void addFigureToPath(PathState& path, raster::Contour figure) {
    if (!path.figures.empty() && path.figures.back().points.size() == 1) path.figures.pop_back();
    path.figures.push_back(std::move(figure));
}

raster::Contour contourOf(const POINT* points, std::size_t count, bool closed) {
    raster::Contour figure;
    figure.closed = closed;
    for (std::size_t i = 0; i < count; ++i) figure.points.push_back(toPoint(points[i]));
    return figure;
}

// The figure being built in the path, started at the current position when
// there is none or the last one is closed.
raster::Contour& openFigure(DeviceContext& context, PathState& path) {
    if (path.figures.empty() || path.figures.back().closed)
        path.figures.push_back(raster::Contour{{toPoint(context.position)}, false});
    return path.figures.back();
}

struct Box {
    int left, top, right, bottom;
};

// The box as the platform takes it: corners in either order.
Box normalised(int left, int top, int right, int bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
}

raster::Contour ellipseContour(const Box& box) {
    // The outline's box is [left, right - 1] x [top, bottom - 1].
    const double cx = (double(box.left) + double(box.right) - 1.0) / 2.0;
    const double cy = (double(box.top) + double(box.bottom) - 1.0) / 2.0;
    const double rx = (double(box.right) - 1.0 - double(box.left)) / 2.0;
    const double ry = (double(box.bottom) - 1.0 - double(box.top)) / 2.0;
    // The control points' distance that makes a cubic quarter closest to
    // a circle's.
    constexpr double kappa = 0.5522847498307936;
    const double kx = kappa * rx;
    const double ky = kappa * ry;
    const raster::PointD p[13] = {
        {cx + rx, cy},      {cx + rx, cy - ky}, {cx + kx, cy - ry}, {cx, cy - ry},
        {cx - kx, cy - ry}, {cx - rx, cy - ky}, {cx - rx, cy},      {cx - rx, cy + ky},
        {cx - kx, cy + ry}, {cx, cy + ry},      {cx + kx, cy + ry}, {cx + rx, cy + ky},
        {cx + rx, cy},
    };
    raster::Contour figure;
    figure.closed = true;
    figure.points.push_back(p[0]);
    for (int i = 1; i + 2 < 13; i += 3)
        raster::flattenCubic(p[i - 1], p[i], p[i + 1], p[i + 2], kFlatteningTolerance,
                             figure.points);
    return figure;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform;

BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
    trace::Call call("Polyline");
    call.handle(hdc)
        .raw(apt && cpt > 0 ? gdi::pointList(apt, static_cast<DWORD>(cpt)) : "NULL")
        .integer(cpt);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::Polyline) || !context || !apt || cpt < 2) return call.result(FALSE);
    const auto count = static_cast<std::size_t>(cpt);
    if (gdi::PathState* path = gdi::buildingPath(*context)) {
        gdi::addFigureToPath(*path, gdi::contourOf(apt, count, false));
        return call.result(TRUE);
    }
    gdi::strokeChain(*context, apt[0], apt + 1, count - 1);
    return call.result(TRUE);
}

BOOL WINAPI PolylineTo(HDC hdc, const POINT* apt, DWORD cpt) {
    trace::Call call("PolylineTo");
    call.handle(hdc).raw(apt && cpt > 0 ? gdi::pointList(apt, cpt) : "NULL").integer(cpt);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::PolylineTo) || !context || !apt || cpt == 0) return call.result(FALSE);
    const POINT from = context->position;
    context->position = apt[cpt - 1];
    if (gdi::PathState* path = gdi::buildingPath(*context)) {
        POINT at = from;
        for (DWORD i = 0; i < cpt; ++i) {
            gdi::addLineToPath(*context, at, apt[i]);
            at = apt[i];
        }
        static_cast<void>(path);
        return call.result(TRUE);
    }
    gdi::strokeChain(*context, from, apt, cpt);
    return call.result(TRUE);
}

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
    trace::Call call("Polygon");
    call.handle(hdc)
        .raw(apt && cpt > 0 ? gdi::pointList(apt, static_cast<DWORD>(cpt)) : "NULL")
        .integer(cpt);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::Polygon) || !context || !apt || cpt < 2) return call.result(FALSE);
    std::vector<raster::Contour> figures{gdi::contourOf(apt, static_cast<std::size_t>(cpt), true)};
    if (gdi::PathState* path = gdi::buildingPath(*context)) {
        gdi::addFigureToPath(*path, std::move(figures[0]));
        return call.result(TRUE);
    }
    gdi::fillAndStroke(*context, figures);
    return call.result(TRUE);
}

BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt) {
    trace::Call call("PolyBezierTo");
    call.handle(hdc).raw(apt && cpt > 0 ? gdi::pointList(apt, cpt) : "NULL").integer(cpt);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::PolyBezierTo) || !context || !apt || cpt == 0 || cpt % 3 != 0)
        return call.result(FALSE);
    // The curves as PolyBezier takes them: the current position first.
    std::vector<POINT> points{context->position};
    points.insert(points.end(), apt, apt + cpt);
    context->position = apt[cpt - 1];
    raster::Contour curves = gdi::flattenedCurves(points.data(), cpt + 1);
    if (gdi::PathState* path = gdi::buildingPath(*context)) {
        raster::Contour& figure = gdi::openFigure(*context, *path);
        figure.points.insert(figure.points.end(), curves.points.begin() + 1, curves.points.end());
        return call.result(TRUE);
    }
    const gdi::Pen& pen = context->penValue;
    gdi::strokeFigures(gdi::drawingCanvas(*context), pen, std::span(&curves, 1));
    gdi::noteFiguresDrawn(*context, std::span(&curves, 1), gdi::penReach(pen));
    return call.result(TRUE);
}

BOOL WINAPI CloseFigure(HDC hdc) {
    trace::Call call("CloseFigure");
    call.handle(hdc);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::CloseFigure) || !context) return call.result(FALSE);
    gdi::PathState* path = gdi::buildingPath(*context);
    if (!path || path->figures.empty() || path->figures.back().closed ||
        path->figures.back().points.size() < 2)
        return call.result(FALSE);
    path->figures.back().closed = true;
    return call.result(TRUE);
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    trace::Call call("Rectangle");
    call.handle(hdc).integer(left).integer(top).integer(right).integer(bottom);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::Rectangle) || !context) return call.result(FALSE);
    const gdi::Box box = gdi::normalised(left, top, right, bottom);
    // An empty box draws nothing. The sides are compared, not subtracted:
    // corners at the 32-bit limits are further apart than an int holds.
    if (box.right <= box.left || box.bottom <= box.top) return call.result(TRUE);
    const POINT corners[4] = {{box.left, box.top},
                              {box.right - 1, box.top},
                              {box.right - 1, box.bottom - 1},
                              {box.left, box.bottom - 1}};
    if (gdi::PathState* path = gdi::buildingPath(*context)) {
        gdi::addFigureToPath(*path, gdi::contourOf(corners, 4, true));
        return call.result(TRUE);
    }
    const gdi::Pen& pen = context->penValue;
    const gdi::Brush* brush = gdi::findBrush(context->brush);
    const raster::Canvas canvas = gdi::drawingCanvas(*context);
    const bool nullPen = pen.style == PS_NULL;
    if (brush && !brush->hollow) {
        const int inset = nullPen ? 0 : 1;
        raster::fillRect(canvas, box.left + inset, box.top + inset, box.right - 1, box.bottom - 1,
                         raster::pixelFromColorref(brush->colour));
    }
    if (!nullPen && pen.width <= 1) {
        // The border pixels of the box, exactly.
        const raster::Pixel colour = raster::pixelFromColorref(pen.colour);
        raster::fillRect(canvas, box.left, box.top, box.right, box.top + 1, colour);
        raster::fillRect(canvas, box.left, box.bottom - 1, box.right, box.bottom, colour);
        raster::fillRect(canvas, box.left, box.top, box.left + 1, box.bottom, colour);
        raster::fillRect(canvas, box.right - 1, box.top, box.right, box.bottom, colour);
    } else if (!nullPen) {
        const raster::Contour outline = gdi::contourOf(corners, 4, true);
        gdi::strokeFigures(canvas, pen, std::span(&outline, 1));
    }
    const std::int64_t reach = gdi::penReach(pen);
    gdi::noteDrawn(*context, std::int64_t{box.left} - reach, std::int64_t{box.top} - reach,
                   std::int64_t{box.right} + reach, std::int64_t{box.bottom} + reach);
    return call.result(TRUE);
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    trace::Call call("Ellipse");
    call.handle(hdc).integer(left).integer(top).integer(right).integer(bottom);
    gdi::DeviceContext* context = gdi::findDeviceContext(hdc);
    if (failing(Operation::Ellipse) || !context) return call.result(FALSE);
    const gdi::Box box = gdi::normalised(left, top, right, bottom);
    if (box.right <= box.left || box.bottom <= box.top) return call.result(TRUE);
    std::vector<raster::Contour> figures{gdi::ellipseContour(box)};
    if (gdi::PathState* path = gdi::buildingPath(*context)) {
        gdi::addFigureToPath(*path, std::move(figures[0]));
        return call.result(TRUE);
    }
    gdi::fillAndStroke(*context, figures);
    return call.result(TRUE);
}
