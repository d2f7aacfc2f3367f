// The three grid scenes. They share the animation: angle advances by the
// program's step on every tick, its cosine and sine are taken before every
// paint, and the draw step sweeps the grid through the program's transform.
// What differs is data: the constants and the transform.
#include <cmath>

#include "grid.h"

float gridStep;
float angle;
float angleCos;
float angleSin;
float cos45;
float sin45;

static const GridConstants* constants;

// 3.1415927 / 4 in double: the fixed turn of the tilting grids.
static const double fixedTurn = 0.785398175;

void useGridConstants(const GridConstants& programConstants) {
    constants = &programConstants;
}

void flatGridConstants() {
    gridStep = gridStepFor(constants->gridSize);
}

void turnedGridConstants() {
    cos45 = (float)std::cos(fixedTurn);
    sin45 = (float)std::sin(fixedTurn);
    gridStep = gridStepFor(constants->gridSize);
}

void gridTickAction() {
    angle = advanceAngle(angle, constants->angleStep);
}

void gridPrePaintStep() {
    angleCos = singleCos(angle);
    angleSin = singleSin(angle);
}

void gridDrawStep() {
    sweepGrid(hdc, constants->gridSize, gridStep, constants->scale, constants->pointTransform);
}

const SceneActions flatGridScene = {flatGridConstants, nullptr,      gridTickAction,
                                    gridPrePaintStep,  gridDrawStep, nullptr};
const SceneActions turnedGridScene = {turnedGridConstants, nullptr,      gridTickAction,
                                      gridPrePaintStep,    gridDrawStep, nullptr};

const SceneActions& flatGridSceneFor(const GridConstants& programConstants) {
    useGridConstants(programConstants);
    return flatGridScene;
}

const SceneActions& turnedGridSceneFor(const GridConstants& programConstants) {
    useGridConstants(programConstants);
    return turnedGridScene;
}
