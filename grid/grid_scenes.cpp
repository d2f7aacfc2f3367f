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

const float waveAmplitude = 0.25f;
const float waveFactor = 100.0f;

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

void rotatingGridTransform(ModelPoint& point) {
    rotateXY(point, angleCos, angleSin);
}

// The tilt's depth comes out of rotateYZ like its y, and nothing reads it:
// the projection drops z.
void tiltingGridTransform(ModelPoint& point) {
    point.z = 0.0f;
    rotateXY(point, cos45, sin45);
    rotateYZ(point, angleCos, angleSin);
}

float waveHeight(float x, float y) {
    const float scaledSquaredDistance =
        (float)(((Wide)x * (Wide)x + (Wide)y * (Wide)y) * (Wide)waveFactor);
    const float root = (float)std::sqrt((Wide)scaledSquaredDistance);
    return (float)((Wide)waveAmplitude * std::cos((Wide)root));
}

void waveGridTransform(ModelPoint& point) {
    point.z = waveHeight(point.x, point.y);
    rotateXY(point, cos45, sin45);
    rotateYZ(point, angleCos, angleSin);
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
