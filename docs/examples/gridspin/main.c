/* A sample submission for gridspin, exercise 3.1: a 50 x 50 grid over
 * [-1, 1] x [-1, 1], turned by 0.01 radian on every tick of a 100 ms timer
 * about the middle of the client area, 200 pixels to the unit.
 *
 * Checked from the checkout's root:
 *
 *     ./check gridspin docs/examples/gridspin/main.c
 *
 * It is exact: it keeps the reference's arithmetic (values stored as
 * float, each expression carried in double, device coordinates cut toward
 * zero) and centres the grid on the client area at every paint, so every
 * frame is the reference's at both sizes, after the resize too. */
#include <math.h>
#include <windows.h>

#define CELLS 50  /* cells a side */
#define SCALE 200 /* pixels to the unit */
#define TIMER_MS 100
#define STEP 0.01f /* radians a tick */

static float angle;

/* What one paint needs: the turn's cosine and sine and the middle of the
 * client area, taken afresh at every paint so that a resize re-centres. */
struct View {
    float c, s, cx, cy;
};

/* The grid point (kx, ky), kx and ky from 0 to CELLS, turned and placed on
 * the client area. */
static POINT gridPoint(const struct View* v, int kx, int ky) {
    const float step = (float)(2.0 / (double)CELLS);
    const float x = (float)((double)kx * (double)step - 1.0);
    const float y = (float)(1.0 - (double)ky * (double)step);
    const float tx = (float)((double)v->c * x - (double)v->s * y);
    const float ty = (float)((double)v->s * x + (double)v->c * y);
    POINT p;
    p.x = (LONG)((double)SCALE * tx + (double)v->cx);
    p.y = (LONG)((double)v->cy - (double)SCALE * ty);
    return p;
}

/* Each row, then each column, as one chain of LineTo calls. */
static void drawGrid(HDC dc, const struct View* v) {
    int line, k;
    for (line = 0; line <= CELLS; ++line) {
        POINT p = gridPoint(v, 0, line);
        MoveToEx(dc, p.x, p.y, NULL);
        for (k = 1; k <= CELLS; ++k) {
            p = gridPoint(v, k, line);
            LineTo(dc, p.x, p.y);
        }
    }
    for (line = 0; line <= CELLS; ++line) {
        POINT p = gridPoint(v, line, 0);
        MoveToEx(dc, p.x, p.y, NULL);
        for (k = 1; k <= CELLS; ++k) {
            p = gridPoint(v, line, k);
            LineTo(dc, p.x, p.y);
        }
    }
}

static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            SetTimer(hwnd, 1, TIMER_MS, NULL);
            return 0;
        case WM_TIMER:
            angle = (float)((double)angle + (double)STEP);
            InvalidateRect(hwnd, NULL, TRUE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            RECT r;
            struct View v;
            HDC dc;
            GetClientRect(hwnd, &r);
            v.cx = (float)((r.right - r.left) / 2);
            v.cy = (float)((r.bottom - r.top) / 2);
            v.c = (float)cos((double)angle);
            v.s = (float)sin((double)angle);
            dc = BeginPaint(hwnd, &ps);
            drawGrid(dc, &v);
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
    wc.lpszClassName = TEXT("SampleGrid");
    if (!RegisterClass(&wc)) return 1;
    hwnd = CreateWindow(TEXT("SampleGrid"), TEXT("Grid"), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 800, 600, NULL, NULL, inst, NULL);
    if (!hwnd) return 1;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    while (GetMessage(&m, NULL, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return (int)m.wParam;
}
