// cloverspin: a filled green clover with a dark green rim on light blue,
// turning by 2 degrees on every paint.
#include "clover.h"

static const char caption[] = "Zadanie 3.2 - Obr\xF3t koniczyny";

static HBRUSH lightBlueBrush() {
    return CreateSolidBrush(RGB(157, 216, 231));
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    const ProgramWindow window = {caption, 600, 600, 50, lightBlueBrush};
    return runWindowSkeleton(instance, showCommand, window, cloverScene);
}
