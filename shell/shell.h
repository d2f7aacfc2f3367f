// The window shell shared by the four programs: WinMain's skeleton and the
// animation cycle, the window procedure every program registers.
//
// A program binds a scene to the cycle with SceneActions: what it does at
// the six points where a scene's work enters (any may be null, for
// nothing), and its window with ProgramWindow.
#pragma once

#include "winapi.h"

struct SceneActions {
    void (*firstEntryConstants)();
    void (*createAction)();
    void (*tickAction)();
    void (*prePaintStep)();
    void (*drawStep)();
    void (*releaseAction)();
};

struct ProgramWindow {
    const char* caption;  // Windows-1250
    int outerWidth;
    int outerHeight;
    UINT timerInterval;  // milliseconds
    HBRUSH (*classBrush)();
};

// The frame's state, written on every paint and read by the scenes.
extern RECT clientRect;
extern float centerX;
extern float centerY;
extern PAINTSTRUCT paintStruct;
extern HDC hdc;

extern const char className[];
extern const UINT_PTR animationTimerId;

// Registers the class, creates and shows the window, runs the message loop
// and returns the exit code: WinMain's whole work.
int runWindowSkeleton(HINSTANCE instance, int showCommand, const ProgramWindow& window,
                      const SceneActions& scene);

// The window procedure, and the binding it runs (runWindowSkeleton makes it).
void bindAnimationCycle(const SceneActions& scene, UINT timerInterval);
LRESULT CALLBACK animationCycle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
