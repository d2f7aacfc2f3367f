/* A C program built through the installed SDK's pkg-config file: UNICODE
   texts, the generic names, a memory device context and BitBlt. */
#define UNICODE
#include <windows.h>

/* WM_PAINT draws into an off-screen bitmap first and copies the finished picture to the window in
   one BitBlt at (10, 10). */
static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 30);
        /* A new memory context holds only a 1 by 1 bitmap, so nothing useful can be drawn until
           this one is selected. The old handle is kept for the restore below. */
        HGDIOBJ old = SelectObject(mem, bitmap);
        RECT r = {0, 0, 40, 30};
        FillRect(mem, &r, (HBRUSH)(COLOR_WINDOW + 1));
        Rectangle(mem, 5, 5, 35, 25);
        BitBlt(dc, 10, 10, 40, 30, mem, 0, 0, SRCCOPY);
        /* GDI will not delete a bitmap that is still selected, so the old one goes back first. */
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show) {
    WNDCLASS wc = {0};
    const TCHAR* name = TEXT("SdkC");
    MSG m;
    HWND hwnd;
    (void)prev;
    (void)cmd;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = inst;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    if (!RegisterClass(&wc)) return 3;
    hwnd = CreateWindow(name, TEXT("C \u0105"), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        200, 150, NULL, NULL, inst, NULL);
    if (!hwnd) return 4;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    while (GetMessage(&m, NULL, 0, 0) > 0) DispatchMessage(&m);
    /* "ab" and its terminator are three characters of two bytes, hence 6. */
    return sizeof(TCHAR) == 2 && sizeof(TEXT("ab")) == 6 ? 0 : 5;
}
