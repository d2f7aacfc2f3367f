// windows.h for programs written for the platform and built on our layer:
// winapi.h's declarations with the platform's usual spellings on top.
//
// The generic names (RegisterClass, CreateWindow, MessageBox, WNDCLASS,
// TCHAR, TEXT, ...) stand for the A forms and Windows-1250 texts, or, when
// UNICODE is defined, for the W forms and the platform's 2-byte characters:
// TEXT("x") is then u"x", an array of WCHAR (a 16-bit type, whatever the
// size of wchar_t; an L"x" literal does not fit it). Usable from C11 and
// C++.
//
// It lives in a folder of its own, apart from winapi.h, so that the
// project's own builds for Windows, which put winapi.h's folder on the
// include path, still find the system's windows.h. Installed, the two
// headers sit side by side.
#pragma once

#include <string.h>

#include "winapi.h"

#ifndef _WIN32

// Text.
#ifdef UNICODE
typedef WCHAR TCHAR;
#define __TEXT(quote) u##quote
#else
typedef char TCHAR;
#define __TEXT(quote) quote
#endif
#define TEXT(quote) __TEXT(quote)
typedef TCHAR* LPTSTR;
typedef const TCHAR* LPCTSTR;
typedef TCHAR* PTSTR;
typedef const TCHAR* PCTSTR;
typedef BYTE* LPBYTE;
typedef int* LPINT;
typedef LONG* LPLONG;
typedef void VOID;
typedef short SHORT;
typedef unsigned long ULONG;
typedef unsigned char UCHAR;
typedef unsigned short USHORT;
typedef LONG_PTR INT_PTR;
typedef const void* LPCVOID;
typedef POINT* PPOINT;
typedef RECT* PRECT;
typedef MSG* PMSG;
typedef PAINTSTRUCT* PPAINTSTRUCT;
typedef WNDCLASSA* PWNDCLASSA;
typedef WNDCLASSA* LPWNDCLASSA;
typedef WNDCLASSW* PWNDCLASSW;
typedef WNDCLASSW* LPWNDCLASSW;
typedef WNDCLASSEXA* PWNDCLASSEXA;
typedef WNDCLASSEXA* LPWNDCLASSEXA;
typedef WNDCLASSEXW* PWNDCLASSEXW;
typedef WNDCLASSEXW* LPWNDCLASSEXW;
typedef CREATESTRUCTA* LPCREATESTRUCTA;
typedef MINMAXINFO* LPMINMAXINFO;

#ifndef NULL
#define NULL 0
#endif

// kernel32's timeout that never ends, as the platform's waits take it.
#define INFINITE 0xFFFFFFFF

#define ZeroMemory(destination, length) memset((destination), 0, (length))
#define CopyMemory(destination, source, length) memcpy((destination), (source), (length))

// The platform's min and max macros, in C only: in C++ they would break
// the standard library's own.
#if !defined(__cplusplus) && !defined(NOMINMAX)
#ifndef max
#define max(a, b) (((a) > (b)) ? (a) : (b))
#endif
#ifndef min
#define min(a, b) (((a) < (b)) ? (a) : (b))
#endif
#endif

// CreateWindow is CreateWindowEx with no extended style.
#define CreateWindowA(lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,   \
                      hMenu, hInstance, lpParam)                                               \
    CreateWindowExA(0L, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent, \
                    hMenu, hInstance, lpParam)
#define CreateWindowW(lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,   \
                      hMenu, hInstance, lpParam)                                               \
    CreateWindowExW(0L, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent, \
                    hMenu, hInstance, lpParam)

// The generic names.
#ifdef UNICODE
typedef WNDCLASSW WNDCLASS;
typedef WNDCLASSEXW WNDCLASSEX;
typedef PWNDCLASSW PWNDCLASS;
typedef LPWNDCLASSW LPWNDCLASS;
typedef PWNDCLASSEXW PWNDCLASSEX;
typedef LPWNDCLASSEXW LPWNDCLASSEX;
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define LoadIcon LoadIconW
#define LoadCursor LoadCursorW
#define RegisterClass RegisterClassW
#define RegisterClassEx RegisterClassExW
#define UnregisterClass UnregisterClassW
#define CreateWindowEx CreateWindowExW
#define CreateWindow CreateWindowW
#define MessageBox MessageBoxW
#define GetMessage GetMessageW
#define PeekMessage PeekMessageW
#define DispatchMessage DispatchMessageW
#define PostMessage PostMessageW
#define SendMessage SendMessageW
#define DefWindowProc DefWindowProcW
#define SetWindowText SetWindowTextW
#define TextOut TextOutW
#define DrawText DrawTextW
// The system's icons and cursors by number, as W resource names.
#undef IDI_APPLICATION
#undef IDC_ARROW
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#else
typedef WNDCLASSA WNDCLASS;
typedef WNDCLASSEXA WNDCLASSEX;
typedef PWNDCLASSA PWNDCLASS;
typedef LPWNDCLASSA LPWNDCLASS;
typedef PWNDCLASSEXA PWNDCLASSEX;
typedef LPWNDCLASSEXA LPWNDCLASSEX;
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA
#define RegisterClass RegisterClassA
#define RegisterClassEx RegisterClassExA
#define UnregisterClass UnregisterClassA
#define CreateWindowEx CreateWindowExA
#define CreateWindow CreateWindowA
#define MessageBox MessageBoxA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define PostMessage PostMessageA
#define SendMessage SendMessageA
#define DefWindowProc DefWindowProcA
#define SetWindowText SetWindowTextA
#define TextOut TextOutA
#define DrawText DrawTextA
#endif

#endif
