// WinMain's skeleton: register the class, create and show the window, pump
// messages until the quit message, unregister the class.
#include "shell.h"

// Registration, window creation and both unregister calls share this one name, so they must keep
// agreeing on it.
const char className[] = "Szkielet_WinAPI";

// A hex escape takes in every hex digit after it, so \xEA ends here only because a space follows.
static const char registerFailedText[] = "Nie udalo si\xEA zarejestrowac klasy okna!";
static const char createFailedText[] = "Nie udalo si\xEA utworzyc okna!";
static const char errorCaption[] = "Blad";

static WNDCLASSA windowClass;
static MSG message;

int runWindowSkeleton(HINSTANCE instance, int showCommand, const ProgramWindow& program,
                      const SceneActions& scene) {
    // This must come before CreateWindowExA, which already calls animationCycle while creating the
    // window, and that reads the bound scene at once.
    bindAnimationCycle(scene, program.timerInterval);

    // The redraw styles repaint the whole client area on a size change, so the scene is drawn
    // again around its new centre.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = animationCycle;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(NULL, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = program.classBrush();
    windowClass.lpszMenuName = NULL;
    windowClass.lpszClassName = className;

    if (!RegisterClassA(&windowClass)) {
        MessageBoxA(NULL, registerFailedText, errorCaption, MB_ICONERROR);
        return 0;
    }

    HWND window = CreateWindowExA(0, className, program.caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, program.outerWidth, program.outerHeight, NULL,
                                  NULL, instance, NULL);
    if (!window) {
        MessageBoxA(NULL, createFailedText, errorCaption, MB_ICONERROR);
        UnregisterClassA(className, instance);
        return 0;
    }

    ShowWindow(window, showCommand);
    // Sends the first WM_PAINT straight to animationCycle, without waiting for the loop.
    UpdateWindow(window);

    // Ends when GetMessageA returns 0 for WM_QUIT, which animationCycle posts on WM_DESTROY.
    while (GetMessageA(&message, NULL, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }

    UnregisterClassA(className, instance);
    return (int)message.wParam;
}
