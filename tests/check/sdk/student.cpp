// A C++ program built through the installed SDK's pkg-config file: the A
// forms, PeekMessage, Sleep and GetTickCount on the virtual clock.
#include <windows.h>

static int ticks;

static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            SetTimer(hwnd, 1, 100, nullptr);
            return 0;
        case WM_TIMER: {
            ++ticks;
            HDC dc = GetDC(hwnd);
            const POINT line[3] = {{0, 0}, {50, 20}, {ticks, 40}};
            Polyline(dc, line, 3);
            ReleaseDC(hwnd, dc);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = inst;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = TEXT("SdkCpp");
    if (!RegisterClassEx(&wc)) return 3;
    HWND hwnd = CreateWindow(TEXT("SdkCpp"), TEXT("C++"), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, 200, 150, nullptr, nullptr, inst, nullptr);
    ShowWindow(hwnd, show);
    const DWORD start = GetTickCount();
    MSG m;
    for (;;) {
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) break;
            DispatchMessage(&m);
        } else {
            Sleep(10);
        }
    }
    // Five ticks of 100 ms passed on the clock, virtual or not.
    return ticks >= 5 && GetTickCount() - start >= 500 ? 0 : 5;
}
