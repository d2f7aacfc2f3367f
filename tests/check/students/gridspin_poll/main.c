/* Exercise 3.1 without a timer: a loop on PeekMessage, timed by GetTickCount,
   turning the grid every 100 ms. */
#include <windows.h>
#include <math.h>

/* N counts the cells along a side, so there are N + 1 grid points each way and the loops in
   drawGrid run up to and including N. */
#define N 50
#define SCALE 200

/* WinMain advances angle; WM_PAINT then sets c, s and the centre, which gridPoint reads, so they
   must be set before drawGrid. */
static float angle, c, s, gridStep, centerX, centerY;

/* The grid point (kx, ky), turned and projected. */
static POINT gridPoint(int kx, int ky) {
    /* With gridStep 0.04, kx 0, 25 and 50 give about -1, 0 and 1. */
    float x = (float)((double)kx * (double)gridStep - 1.0);
    float y = (float)(1.0 - (double)ky * (double)gridStep);
    POINT p;
    {
        /* Both results need the old x and y, hence the temporaries. */
        float nx = (float)((double)c * x - (double)s * y);
        float ny = (float)((double)s * x + (double)c * y);
        x = nx;
        y = ny;
    }
    p.x = (LONG)((double)SCALE * x + (double)centerX);
    /* Subtracted because device y grows downwards while the model's y grows upwards. */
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
            /* WM_CREATE arrives during CreateWindow, so the step is set before the first paint. */
            gridStep = (float)(2.0 / (double)N);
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
            /* BeginPaint also validates the update region; otherwise WM_PAINT would keep coming
               and the loop in WinMain would not reach its clock branch. */
            dc = BeginPaint(hwnd, &ps);
            drawGrid(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show) {
    WNDCLASS wc = {0};
    HWND hwnd;
    MSG m;
    DWORD last;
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
    /* A game loop: the messages first, then the clock; a step every 100 ms. */
    last = GetTickCount();
    for (;;) {
        if (PeekMessage(&m, NULL, 0, 0, PM_REMOVE)) {
            /* PeekMessage, unlike GetMessage, returns nonzero for WM_QUIT too, so the loop must
               test for it. */
            if (m.message == WM_QUIT) break;
            TranslateMessage(&m);
            DispatchMessage(&m);
        } else if (GetTickCount() - last >= 100) {
            /* Adding 100 instead of taking the current time keeps the pace: after 350 ms, three
               steps follow and 50 ms carry over. */
            last += 100;
            angle = (float)((double)angle + (double)0.01f);
            InvalidateRect(hwnd, NULL, TRUE);
        }
    }
    return (int)m.wParam;
}
