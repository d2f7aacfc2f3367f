// The clover scene: a four-leaf outline of four cubic Bézier curves,
// turned in place by a fixed step on every paint and drawn as a filled,
// stroked path.
#pragma once

#include "grid.h"

extern ModelPoint cloverOutline[13];  // z stays 0 and is never read
extern POINT cloverDevicePoints[13];
extern const float cloverStep;
extern float stepCos;
extern float stepSin;
extern HPEN cloverPen;
extern HBRUSH cloverBrush;

extern const int cloverScale;

// The pre-paint step's two halves, on their own for tests.
void turnCloverOutline();
void projectCloverOutline();

extern const SceneActions cloverScene;
