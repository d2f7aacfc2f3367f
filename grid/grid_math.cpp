// Grid coordinates, rotations, projection and the angle's arithmetic.
#include <cmath>

#include "grid.h"

float gridStepFor(int gridSize) {
    return (float)((Wide)2.0 / (Wide)gridSize);
}

float gridX(int k, float gridStep) {
    return (float)((Wide)k * (Wide)gridStep - (Wide)1.0);
}

float gridY(int k, float gridStep) {
    return (float)((Wide)1.0 - (Wide)k * (Wide)gridStep);
}

void rotateXY(ModelPoint& point, float c, float s) {
    const float oldX = point.x;
    point.x = (float)((Wide)c * (Wide)point.x - (Wide)s * (Wide)point.y);
    point.y = (float)((Wide)s * (Wide)oldX + (Wide)c * (Wide)point.y);
}

void rotateYZ(ModelPoint& point, float c, float s) {
    const float oldY = point.y;
    point.y = (float)((Wide)c * (Wide)point.y - (Wide)s * (Wide)point.z);
    point.z = (float)((Wide)s * (Wide)oldY + (Wide)c * (Wide)point.z);
}

POINT projectPoint(const ModelPoint& point, int scale, float centerX, float centerY) {
    POINT device;
    device.x = (LONG)((Wide)scale * (Wide)point.x + (Wide)centerX);
    device.y = (LONG)((Wide)centerY - (Wide)scale * (Wide)point.y);
    return device;
}

float singleCos(float value) {
    return (float)std::cos((Wide)value);
}

float singleSin(float value) {
    return (float)std::sin((Wide)value);
}

float advanceAngle(float value, float step) {
    return (float)((Wide)value + (Wide)step);
}
