// wavetilt: a grid of 51 x 51 cells lifted by a circular ripple, turned by
// 45 degrees and tilting by 0.02 radian per tick.
#include "grid.h"

static const char caption[] = "Zadanie 3.3b - Fala 3D";

static const GridConstants wavetilt = {
    51,     // gridSize
    200,    // scale
    0.02f,  // angleStep
    waveGridTransform,
};

static HBRUSH whiteBrush() {
    return (HBRUSH)GetStockObject(WHITE_BRUSH);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    const ProgramWindow window = {caption, 800, 600, 100, whiteBrush};
    return runWindowSkeleton(instance, showCommand, window, turnedGridSceneFor(wavetilt));
}
