// The grid wireframes: grid coordinates, the rotations, the projection,
// the sweep that draws a grid as separate segments, and the three grid
// scenes.
//
// Numbers: every stored value is a float, rounded once to nearest when it
// is stored; the products, sums and differences of one expression are
// carried in Wide; cos, sin and sqrt are taken in Wide on the widened
// float; device coordinates truncate toward zero straight from the Wide
// value. Rounding any of these differently moves lines by whole pixels.
#pragma once

#include <cmath>

#include "shell.h"

// The precision of intermediates.
using Wide = double;

struct ModelPoint {
    float x;
    float y;
    float z;
};

// The primitives below are defined here, inline, so that the compiler sees
// their arithmetic where the sweep and the scenes use it, point after
// point; written out of line they cost more than the drawing.

float gridStepFor(int gridSize);

inline float gridX(int k, float gridStep) {
    return (float)((Wide)k * (Wide)gridStep - (Wide)1.0);
}

inline float gridY(int k, float gridStep) {
    return (float)((Wide)1.0 - (Wide)k * (Wide)gridStep);
}

// In-place turns by a cosine and sine pair: counter-clockwise in the x-y
// plane, and about the x axis in the y-z plane.
inline void rotateXY(ModelPoint& point, float c, float s) {
    const float oldX = point.x;
    point.x = (float)((Wide)c * (Wide)point.x - (Wide)s * (Wide)point.y);
    point.y = (float)((Wide)s * (Wide)oldX + (Wide)c * (Wide)point.y);
}

inline void rotateYZ(ModelPoint& point, float c, float s) {
    const float oldY = point.y;
    point.y = (float)((Wide)c * (Wide)point.y - (Wide)s * (Wide)point.z);
    point.z = (float)((Wide)s * (Wide)oldY + (Wide)c * (Wide)point.z);
}

// Orthographic projection to the client area, z ignored.
inline POINT projectPoint(const ModelPoint& point, int scale, float centerX, float centerY) {
    POINT device;
    device.x = (LONG)((Wide)scale * (Wide)point.x + (Wide)centerX);
    device.y = (LONG)((Wide)centerY - (Wide)scale * (Wide)point.y);
    return device;
}

float singleCos(float angle);
float singleSin(float angle);
// One tick: angle + step, rounded to float.
float advanceAngle(float angle, float step);

// Draws the whole grid: for each outer index i and inner index j, a piece
// of row i and then a piece of column i, each point going through the
// transform and the projection. 2 N (N + 1) segments.
using PointTransform = void (*)(ModelPoint& point);
void sweepGrid(HDC dc, int gridSize, float gridStep, int scale, PointTransform pointTransform);

// A grid program's constants and per-point transform.
struct GridConstants {
    int gridSize;
    int scale;
    float angleStep;
    PointTransform pointTransform;
};

// The grid scenes' state, shared by the actions below.
extern float gridStep;
extern float angle;
extern float angleCos;
extern float angleSin;
extern float cos45;
extern float sin45;

// Binds the constants that the grid scenes' actions read, for running the
// actions one at a time. A program takes its scene, bound, from one of the
// two calls at the end instead.
void useGridConstants(const GridConstants& constants);

// First-entry constants: gridStep alone for the flat grid; cos45, sin45
// and gridStep for the tilting grids.
void flatGridConstants();
void turnedGridConstants();
void gridTickAction();
void gridPrePaintStep();
void gridDrawStep();

// The three programs' transforms, inline for the same reason as the
// primitives: the sweep takes each one's arithmetic in.
inline void rotatingGridTransform(ModelPoint& point) {
    rotateXY(point, angleCos, angleSin);
}

// The tilt's depth comes out of rotateYZ like its y, and nothing reads it:
// the projection drops z.
inline void tiltingGridTransform(ModelPoint& point) {
    point.z = 0.0f;
    rotateXY(point, cos45, sin45);
    rotateYZ(point, angleCos, angleSin);
}

inline constexpr float waveAmplitude = 0.25f;
inline constexpr float waveFactor = 100.0f;

inline float waveHeight(float x, float y) {
    const float scaledSquaredDistance =
        (float)(((Wide)x * (Wide)x + (Wide)y * (Wide)y) * (Wide)waveFactor);
    const float root = (float)std::sqrt((Wide)scaledSquaredDistance);
    return (float)((Wide)waveAmplitude * std::cos((Wide)root));
}

inline void waveGridTransform(ModelPoint& point) {
    point.z = waveHeight(point.x, point.y);
    rotateXY(point, cos45, sin45);
    rotateYZ(point, angleCos, angleSin);
}

extern const SceneActions flatGridScene;
extern const SceneActions turnedGridScene;

// A grid program's scene, bound to its constants: the flat grid, or the
// grid turned by the fixed 45 degrees. The first entry of the window
// procedure reads the constants, so a scene must not reach the window
// before its constants are bound; a program that takes its scene from
// these calls cannot get that order wrong.
const SceneActions& flatGridSceneFor(const GridConstants& constants);
const SceneActions& turnedGridSceneFor(const GridConstants& constants);
