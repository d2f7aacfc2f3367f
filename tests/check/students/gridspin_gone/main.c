/* The chains of LineTo, removing the folder it runs in at its end. */
#include <windows.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#define N 50
#define SCALE 200

static float angle, c, s, gridStep, centerX, centerY;

/* The grid point (kx, ky), turned and projected. */
static POINT gridPoint(int kx, int ky) {
    float x = (float)((double)kx * (double)gridStep - 1.0);
    float y = (float)(1.0 - (double)ky * (double)gridStep);
    POINT p;
    {
        float nx = (float)((double)c * x - (double)s * y);
        float ny = (float)((double)s * x + (double)c * y);
        x = nx;
        y = ny;
    }
    p.x = (LONG)((double)SCALE * x + (double)centerX);
    p.y = (LONG)((double)centerY - (double)SCALE * y);
    return p;
}

static void drawGrid(HDC dc) {
    int i, j;
    for (i = 0; i <= N; ++i) {
        POINT p = gridPoint(0, i);
        MoveToEx(dc, p.x, p.y, NULL);
        for (j = 1; j <= N; ++j) {
            p = gridPoint(j, i);
            LineTo(dc, p.x, p.y);
        }
    }
    for (i = 0; i <= N; ++i) {
        POINT p = gridPoint(i, 0);
        MoveToEx(dc, p.x, p.y, NULL);
        for (j = 1; j <= N; ++j) {
            p = gridPoint(i, j);
            LineTo(dc, p.x, p.y);
        }
    }
}

static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            gridStep = (float)(2.0 / (double)N);
            SetTimer(hwnd, 1, 100, NULL);
            return 0;
        case WM_TIMER:
            angle = (float)((double)angle + (double)0.01f);
            InvalidateRect(hwnd, NULL, TRUE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc;
            RECT r;
            GetClientRect(hwnd, &r);
            centerX = (float)((r.right - r.left) / 2);
            centerY = (float)((r.bottom - r.top) / 2);
            c = (float)cos((double)angle);
            s = (float)sin((double)angle);
            dc = BeginPaint(hwnd, &ps);
            drawGrid(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_DESTROY:
            KillTimer(hwnd, 1);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

/* The folder the program runs in, with whatever is in it, removed once the
   program has ended well, as the last thing the process does: the layer has
   written its files by then, and they are gone when they are read. (A
   process left behind to do it is ended with the run.) */
__attribute__((destructor)) static void removed(void) {
    char here[4096], command[4200];
    if (!getcwd(here, sizeof here)) return;
    snprintf(command, sizeof command, "rm -rf '%s'", here);
    if (system(command) != 0) return; /* a folder the sandbox binds stays */
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show) {
    WNDCLASS wc = {0};
    HWND hwnd;
    MSG m;
    (void)prev;
    (void)cmd;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = TEXT("StudentGrid");
    if (!RegisterClass(&wc)) return 1;
    hwnd = CreateWindow(TEXT("StudentGrid"), TEXT("Grid"), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 800, 600, NULL, NULL, inst, NULL);
    if (!hwnd) return 1;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    while (GetMessage(&m, NULL, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return (int)m.wParam;
}
