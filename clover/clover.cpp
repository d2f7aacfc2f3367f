// The clover scene. The outline itself is the state: every paint turns the
// 13 stored points in place, so the turn accumulates in them and is never
// reset, rounding and all.
#include "clover.h"

#include <cmath>

ModelPoint cloverOutline[13] = {
    {-0.2f, 0.2f, 0.0f},  // start of the upper leaf
    {-1.0f, 1.0f, 0.0f},  {1.0f, 1.0f, 0.0f},
    {0.2f, 0.2f, 0.0f},  // end of the upper leaf, start of the right one
    {1.0f, 1.0f, 0.0f},   {1.0f, -1.0f, 0.0f},
    {0.2f, -0.2f, 0.0f},  // start of the lower leaf
    {1.0f, -1.0f, 0.0f},  {-1.0f, -1.0f, 0.0f},
    {-0.2f, -0.2f, 0.0f},  // start of the left leaf
    {-1.0f, -1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f},
    {-0.2f, 0.2f, 0.0f},  // back at the start
};

POINT cloverDevicePoints[13];

// 2 degrees, the float nearest to pi / 90.
const float cloverStep = 0.034906585f;
float stepCos;
float stepSin;

HPEN cloverPen;
HBRUSH cloverBrush;

const int cloverScale = 300;

static void createCloverObjects() {
    cloverPen = CreatePen(PS_SOLID, 3, RGB(0, 92, 0));
    cloverBrush = CreateSolidBrush(RGB(0, 184, 0));
}

void turnCloverOutline() {
    stepCos = (float)std::cos((Wide)cloverStep);
    stepSin = (float)std::sin((Wide)cloverStep);
    for (int i = 0; i < 13; ++i) rotateXY(cloverOutline[i], stepCos, stepSin);
}

void projectCloverOutline() {
    for (int i = 0; i < 13; ++i)
        cloverDevicePoints[i] = projectPoint(cloverOutline[i], cloverScale, centerX, centerY);
}

static void turnAndProject() {
    turnCloverOutline();
    projectCloverOutline();
}

static void drawClover() {
    SelectObject(hdc, cloverPen);
    SelectObject(hdc, cloverBrush);
    BeginPath(hdc);
    PolyBezier(hdc, cloverDevicePoints, 13);
    EndPath(hdc);
    StrokeAndFillPath(hdc);
}

static void deleteCloverObjects() {
    DeleteObject(cloverPen);
    DeleteObject(cloverBrush);
}

const SceneActions cloverScene = {nullptr,        createCloverObjects, nullptr,
                                  turnAndProject, drawClover,          deleteCloverObjects};
