// The grid step and the angle's arithmetic; the primitives used point by
// point are inline in grid.h.
#include <cmath>

#include "grid.h"

float gridStepFor(int gridSize) {
    return (float)((Wide)2.0 / (Wide)gridSize);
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
