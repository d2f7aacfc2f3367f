// The animation cycle: the window procedure of every program. It handles
// window creation, the timer, paint and destruction, and passes everything
// else unchanged to DefWindowProcA.
#include "shell.h"

RECT clientRect;
float centerX;
float centerY;
PAINTSTRUCT paintStruct;
HDC hdc;

const UINT_PTR animationTimerId = 1000;

static const SceneActions* scene;
static UINT timerInterval;
static bool firstEntryDone;

static void run(void (*action)()) {
    if (action) action();
}

void bindAnimationCycle(const SceneActions& actions, UINT interval) {
    scene = &actions;
    timerInterval = interval;
    firstEntryDone = false;
}

LRESULT CALLBACK animationCycle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The first call comes during window creation and is not WM_CREATE:
    // the constants are computed on it, whatever it carries.
    if (!firstEntryDone) {
        firstEntryDone = true;
        run(scene->firstEntryConstants);
    }

    switch (message) {
        case WM_CREATE:
            SetTimer(window, animationTimerId, timerInterval, NULL);
            run(scene->createAction);
            return 0;
        case WM_TIMER:
            run(scene->tickAction);
            InvalidateRect(window, NULL, TRUE);
            return 0;
        case WM_PAINT:
            GetClientRect(window, &clientRect);
            centerX = (float)((clientRect.right - clientRect.left) / 2);
            centerY = (float)((clientRect.bottom - clientRect.top) / 2);
            run(scene->prePaintStep);
            hdc = BeginPaint(window, &paintStruct);
            run(scene->drawStep);
            EndPaint(window, &paintStruct);
            return 0;
        case WM_DESTROY:
            KillTimer(window, animationTimerId);
            run(scene->releaseAction);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
