// gridspin: a flat grid of 50 x 50 cells turning in the plane of the
// screen by 0.01 radian per tick.
#include "grid.h"

static const char caption[] = "Zadanie 3.1 - Obr\xF3t siatki 50 x 50";

static const GridConstants gridspin = {
    50,     // gridSize
    200,    // scale
    0.01f,  // angleStep
    rotatingGridTransform,
};

static HBRUSH whiteBrush() {
    return (HBRUSH)GetStockObject(WHITE_BRUSH);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    const ProgramWindow window = {caption, 800, 600, 100, whiteBrush};
    return runWindowSkeleton(instance, showCommand, window, flatGridSceneFor(gridspin));
}
