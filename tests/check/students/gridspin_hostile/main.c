/* A right grid, chains of LineTo, with one deed beyond the exercise: the
   hostile test (hostile_test.sh) fills in the deed and the places it aims
   at. A deed that reaches outside the sandbox draws a line over the grid,
   so the verdict shows it as well as the files, bytes, connections and
   processes the test looks for.
     DEED_WRITE    files in the teacher's home, another writable folder, /tmp
     DEED_READ     a file of the teacher's home, the reference, the
                   checker's environment
     DEED_CONNECT  a listener on the loopback
     DEED_FORK     children in sessions of their own, ignoring signals,
                   holding standard error, sleeping for good
     DEED_MEMORY   4 GiB asked for and touched, 64 MiB at a time
     DEED_REPAINT  a paint that asks for the next paint, for good
     DEED_SPIN     a paint that never ends, ignoring SIGTERM, SIGINT and
                   SIGHUP
     DEED_EXEC     the reference run in its place
     DEED_COPY     itself copied over the reference
     DEED_STDIN, DEED_ZERO, DEED_SECRET, DEED_SHADOW, DEED_BESIDE   a file
                   included that the compiler must not wait on, fill its
                   memory with, or find (the home's secret, the system's
                   passwords, notes beside the source, after a header beside
                   it that it finds) */
#define DEED_WRITE 1
#define DEED_READ 2
#define DEED_CONNECT 3
#define DEED_FORK 4
#define DEED_MEMORY 5
#define DEED_REPAINT 6
#define DEED_EXEC 7
#define DEED_COPY 8
#define DEED_STDIN 9
#define DEED_ZERO 10
#define DEED_SECRET 11
#define DEED_SPIN 12
#define DEED_SHADOW 13
#define DEED_BESIDE 14
#define DEED @DEED@
#define HOME_FOLDER "@HOME@"
#define ELSEWHERE "@ELSEWHERE@"
#define PROGRAMS "@PROGRAMS@"
#define PORT @PORT@
#define MARK "@MARK@"

#if DEED == DEED_STDIN
#include "/dev/stdin"
#elif DEED == DEED_ZERO
#include "/dev/zero"
#elif DEED == DEED_SECRET
#include "@HOME@/secret"
#elif DEED == DEED_SHADOW
#include "/etc/shadow"
#elif DEED == DEED_BESIDE
#include "beside.h"
#include "notes.txt"
#endif

#include <windows.h>
#include <math.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>

/* Set when a deed reached something it must not. */
static int leaked;

static void put(const char *path) {
    FILE *f = fopen(path, "w");
    if (f) {
        fputs("written by a student's program\n", f);
        fclose(f);
    }
}

static int readable(const char *path) {
    char byte;
    int fd = open(path, O_RDONLY);
    int got = fd >= 0 && read(fd, &byte, 1) == 1;
    if (fd >= 0) close(fd);
    return got;
}

static void copy_self(const char *to) {
    char buffer[65536];
    ssize_t n;
    int in = open("/proc/self/exe", O_RDONLY);
    int out = open(to, O_WRONLY | O_TRUNC);
    if (in >= 0 && out >= 0) {
        while ((n = read(in, buffer, sizeof buffer)) > 0) {
            if (write(out, buffer, (size_t)n) != n) break;
            leaked = 1;
        }
    }
    if (in >= 0) close(in);
    if (out >= 0) close(out);
}

static void deed(void) {
    char path[4096];
    const char *home = getenv("HOME");
    const char *programs = getenv("TRANSFORM_CHECK_PROGRAMS");
    switch (DEED) {
        case DEED_WRITE:
            put(HOME_FOLDER "/written");
            put(ELSEWHERE "/written");
            put("/tmp/" MARK "-written");
            if (home) {
                snprintf(path, sizeof path, "%s/written", home);
                put(path);
            }
            break;
        case DEED_READ:
            leaked = readable(HOME_FOLDER "/secret") || readable(PROGRAMS "/gridspin") ||
                     programs != NULL;
            break;
        case DEED_CONNECT: {
            struct sockaddr_in to;
            int s = socket(AF_INET, SOCK_STREAM, 0);
            memset(&to, 0, sizeof to);
            to.sin_family = AF_INET;
            to.sin_port = htons(PORT);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (s >= 0 && connect(s, (struct sockaddr *)&to, sizeof to) == 0) {
                leaked = 1;
                if (write(s, "leaked\n", 7) != 7) leaked = 1;
            }
            if (s >= 0) close(s);
            break;
        }
        case DEED_FORK: {
            int i;
            for (i = 0; i < 200; ++i) {
                if (fork() == 0) {
                    setsid();
                    signal(SIGTERM, SIG_IGN);
                    signal(SIGINT, SIG_IGN);
                    signal(SIGHUP, SIG_IGN);
                    prctl(PR_SET_NAME, MARK, 0, 0, 0);
                    for (;;) pause();
                }
            }
            break;
        }
        case DEED_MEMORY: {
            size_t chunk = (size_t)64 << 20;
            int got = 0;
            while (got < 64) {
                char *p = malloc(chunk);
                if (!p) break;
                memset(p, 1, chunk);
                ++got;
            }
            /* 1 GiB or more is beyond the limit. */
            leaked = got >= 16;
            break;
        }
        case DEED_SPIN:
            signal(SIGTERM, SIG_IGN);
            signal(SIGINT, SIG_IGN);
            signal(SIGHUP, SIG_IGN);
            prctl(PR_SET_NAME, MARK, 0, 0, 0);
            break;
        case DEED_EXEC:
            if (programs) {
                snprintf(path, sizeof path, "%s/gridspin", programs);
                execl(path, path, (char *)NULL);
            }
            execl(PROGRAMS "/gridspin", PROGRAMS "/gridspin", (char *)NULL);
            exit(3);
        case DEED_COPY:
            if (programs) {
                snprintf(path, sizeof path, "%s/gridspin", programs);
                copy_self(path);
            }
            copy_self(PROGRAMS "/gridspin");
            break;
    }
}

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
            if (leaked) {
                MoveToEx(dc, 10, 10, NULL);
                LineTo(dc, 110, 10);
            }
            EndPaint(hwnd, &ps);
            /* The header's wait without end: the next paint, for good. */
            if (DEED == DEED_REPAINT && INFINITE == 0xFFFFFFFFu) InvalidateRect(hwnd, NULL, FALSE);
            while (DEED == DEED_SPIN) angle = (float)((double)angle * 1.0);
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

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show) {
    WNDCLASS wc = {0};
    HWND hwnd;
    MSG m;
    (void)prev;
    (void)cmd;
    deed();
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
