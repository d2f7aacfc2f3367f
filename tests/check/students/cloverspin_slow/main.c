/* Exercise 3.2 with the timer at 100 ms instead of 50. */
#define UNICODE
#include <windows.h>
#include <math.h>

typedef struct { float x, y; } Pt;

static Pt outline[13] = {
    {-0.2f, 0.2f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {0.2f, 0.2f}, {1.0f, 1.0f}, {1.0f, -1.0f},
    {0.2f, -0.2f}, {1.0f, -1.0f}, {-1.0f, -1.0f}, {-0.2f, -0.2f}, {-1.0f, -1.0f}, {-1.0f, 1.0f},
    {-0.2f, 0.2f},
};
static const float step = 0.034906585f;
static HPEN pen;
static HBRUSH brush;

static void turn(void) {
    float c = (float)cos((double)step), s = (float)sin((double)step);
    int i;
    for (i = 0; i < 13; ++i) {
        float x = outline[i].x;
        outline[i].x = (float)((double)c * (double)outline[i].x - (double)s * (double)outline[i].y);
        outline[i].y = (float)((double)s * (double)x + (double)c * (double)outline[i].y);
    }
}

static void draw(HWND hwnd, HDC dc) {
    RECT r;
    POINT p[13];
    float cx, cy;
    int i;
    GetClientRect(hwnd, &r);
    cx = (float)((r.right - r.left) / 2);
    cy = (float)((r.bottom - r.top) / 2);
    for (i = 0; i < 13; ++i) {
        p[i].x = (LONG)(300.0 * (double)outline[i].x + (double)cx);
        p[i].y = (LONG)((double)cy - 300.0 * (double)outline[i].y);
    }
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    BeginPath(dc);
    MoveToEx(dc, p[0].x, p[0].y, NULL);
    PolyBezierTo(dc, p + 1, 12);
    CloseFigure(dc);
    EndPath(dc);
    StrokeAndFillPath(dc);
}

static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            pen = CreatePen(PS_SOLID, 3, RGB(0, 92, 0));
            brush = CreateSolidBrush(RGB(0, 184, 0));
            SetTimer(hwnd, 1, 100, NULL);
            return 0;
        case WM_TIMER:
            InvalidateRect(hwnd, NULL, TRUE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc;
            turn();
            dc = BeginPaint(hwnd, &ps);
            draw(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_DESTROY:
            KillTimer(hwnd, 1);
            DeleteObject(pen);
            DeleteObject(brush);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show) {
    WNDCLASSEX wc;
    HWND hwnd;
    MSG m;
    (void)prev;
    (void)cmd;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = inst;
    wc.hIcon = LoadIcon(NULL, IDI_APPLICATION);
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(157, 216, 231));
    wc.lpszClassName = TEXT("Koniczynka");
    if (!RegisterClassEx(&wc)) {
        MessageBox(NULL, TEXT("RegisterClassEx failed"), TEXT("Error"), MB_ICONERROR);
        return 0;
    }
    hwnd = CreateWindow(TEXT("Koniczynka"), TEXT("Clover \u0141\u00f3d\u017a"), WS_OVERLAPPEDWINDOW,
                        CW_USEDEFAULT, CW_USEDEFAULT, 600, 600, NULL, NULL, inst, NULL);
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    while (GetMessage(&m, NULL, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return (int)m.wParam;
}
