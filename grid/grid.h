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

#include "shell.h"

// The precision of intermediates.
using Wide = double;

struct ModelPoint {
    float x;
    float y;
    float z;
};

float gridStepFor(int gridSize);
float gridX(int k, float gridStep);
float gridY(int k, float gridStep);

// In-place turns by a cosine and sine pair: counter-clockwise in the x-y
// plane, and about the x axis in the y-z plane.
void rotateXY(ModelPoint& point, float c, float s);
void rotateYZ(ModelPoint& point, float c, float s);

// Orthographic projection to the client area, z ignored.
POINT projectPoint(const ModelPoint& point, int scale, float centerX, float centerY);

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

// The three programs' transforms.
void rotatingGridTransform(ModelPoint& point);
void tiltingGridTransform(ModelPoint& point);
void waveGridTransform(ModelPoint& point);

extern const float waveAmplitude;
extern const float waveFactor;
float waveHeight(float x, float y);

extern const SceneActions flatGridScene;
extern const SceneActions turnedGridScene;

// A grid program's scene, bound to its constants: the flat grid, or the
// grid turned by the fixed 45 degrees. The first entry of the window
// procedure reads the constants, so a scene must not reach the window
// before its constants are bound; a program that takes its scene from
// these calls cannot get that order wrong.
const SceneActions& flatGridSceneFor(const GridConstants& constants);
const SceneActions& turnedGridSceneFor(const GridConstants& constants);
