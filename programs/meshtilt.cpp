// meshtilt: a grid of 15 x 15 cells turned by 45 degrees, tilting about
// the horizontal screen axis by 0.05 radian per tick.
#include "grid.h"

static const char caption[] = "Zadanie 3.3a - Siatka 3D";

static const GridConstants meshtilt = {
    15,     // gridSize
    200,    // scale
    0.05f,  // angleStep
    tiltingGridTransform,
};

static HBRUSH whiteBrush() {
    return (HBRUSH)GetStockObject(WHITE_BRUSH);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    const ProgramWindow window = {caption, 800, 600, 100, whiteBrush};
    return runWindowSkeleton(instance, showCommand, window, turnedGridSceneFor(meshtilt));
}
