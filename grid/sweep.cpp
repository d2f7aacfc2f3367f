// The sweep: the order in which a grid's segments are produced.
#include "grid.h"

static ModelPoint workPoint;
static float savedCoord;

template <typename Transform>
static void drawPoint(HDC dc, int scale, Transform pointTransform, bool lineTo) {
    pointTransform(workPoint);
    const POINT device = projectPoint(workPoint, scale, centerX, centerY);
    if (lineTo)
        LineTo(dc, device.x, device.y);
    else
        MoveToEx(dc, device.x, device.y, NULL);
}

template <typename Transform>
static void sweepWith(HDC dc, int gridSize, float gridStep, int scale, Transform pointTransform) {
    for (int i = 0; i <= gridSize; ++i) {
        for (int j = 0; j < gridSize; ++j) {
            // A piece of row i, from column j to column j + 1. The transform
            // overwrites workPoint, so the row's y is kept aside.
            workPoint.x = gridX(j, gridStep);
            workPoint.y = gridY(i, gridStep);
            savedCoord = workPoint.y;
            drawPoint(dc, scale, pointTransform, false);
            workPoint.x = gridX(j + 1, gridStep);
            workPoint.y = savedCoord;
            drawPoint(dc, scale, pointTransform, true);

            // A piece of column i, from row j to row j + 1.
            workPoint.x = gridX(i, gridStep);
            workPoint.y = gridY(j, gridStep);
            savedCoord = workPoint.x;
            drawPoint(dc, scale, pointTransform, false);
            workPoint.y = gridY(j + 1, gridStep);
            workPoint.x = savedCoord;
            drawPoint(dc, scale, pointTransform, true);
        }
    }
}

void sweepGrid(HDC dc, int gridSize, float gridStep, int scale, PointTransform pointTransform) {
    // The programs' own transforms each get a sweep with their arithmetic
    // compiled into it; any other transform is called through its pointer.
    if (pointTransform == rotatingGridTransform)
        sweepWith(dc, gridSize, gridStep, scale, [](ModelPoint& p) { rotatingGridTransform(p); });
    else if (pointTransform == tiltingGridTransform)
        sweepWith(dc, gridSize, gridStep, scale, [](ModelPoint& p) { tiltingGridTransform(p); });
    else if (pointTransform == waveGridTransform)
        sweepWith(dc, gridSize, gridStep, scale, [](ModelPoint& p) { waveGridTransform(p); });
    else
        sweepWith(dc, gridSize, gridStep, scale, pointTransform);
}
