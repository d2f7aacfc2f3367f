// RegisterClassExA, and the W forms of user32's calls (and of TextOutA). A W form converts
// its texts from the platform's 2-byte characters to Windows-1250 (a
// character that has no byte there becomes '?') and calls the A form,
// which does the work and writes the trace line: a program built with
// UNICODE traces as the same program built without it. Resource numbers
// (MAKEINTRESOURCEW) pass through as numbers.
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/failures.h"
#include "core/text.h"
#include "core/trace.h"
#include "winapi.h"

using namespace platform;

namespace {

// A W text, or a resource number, as the A forms take it; `storage` keeps
// the converted text alive for the call.
LPCSTR narrowed(LPCWSTR text, std::string& storage) {
    if (isNumberInTextsPlace(text)) return reinterpret_cast<LPCSTR>(text);
    storage = cp1250FromUtf16(text);
    return storage.c_str();
}

WNDCLASSA narrowedClass(const WNDCLASSW& c, std::string& menu, std::string& name) {
    return WNDCLASSA{c.style,
                     c.lpfnWndProc,
                     c.cbClsExtra,
                     c.cbWndExtra,
                     c.hInstance,
                     c.hIcon,
                     c.hCursor,
                     c.hbrBackground,
                     narrowed(c.lpszMenuName, menu),
                     narrowed(c.lpszClassName, name)};
}

}  // namespace

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass) {
    trace::Call call("RegisterClassExA");
    if (lpWndClass) {
        char size[32];
        std::snprintf(size, sizeof size, "{cbSize=%u, ...}", lpWndClass->cbSize);
        call.raw(size);
    } else {
        call.raw("NULL");
    }
    if (failing(Operation::RegisterClassExA) || !lpWndClass ||
        lpWndClass->cbSize != sizeof(WNDCLASSEXA))
        return call.result(ATOM{0});
    // The small icon has no place in the layer; the rest is RegisterClassA's.
    const WNDCLASSA plain{lpWndClass->style,        lpWndClass->lpfnWndProc,
                          lpWndClass->cbClsExtra,   lpWndClass->cbWndExtra,
                          lpWndClass->hInstance,    lpWndClass->hIcon,
                          lpWndClass->hCursor,      lpWndClass->hbrBackground,
                          lpWndClass->lpszMenuName, lpWndClass->lpszClassName};
    return call.result(RegisterClassA(&plain));
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
    if (!lpWndClass) return RegisterClassA(nullptr);
    std::string menu, name;
    const WNDCLASSA plain = narrowedClass(*lpWndClass, menu, name);
    return RegisterClassA(&plain);
}

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpWndClass) {
    if (!lpWndClass) return RegisterClassExA(nullptr);
    std::string menu, name;
    const WNDCLASSEXA plain{
        lpWndClass->cbSize == sizeof(WNDCLASSEXW) ? UINT{sizeof(WNDCLASSEXA)} : 0,
        lpWndClass->style,
        lpWndClass->lpfnWndProc,
        lpWndClass->cbClsExtra,
        lpWndClass->cbWndExtra,
        lpWndClass->hInstance,
        lpWndClass->hIcon,
        lpWndClass->hCursor,
        lpWndClass->hbrBackground,
        narrowed(lpWndClass->lpszMenuName, menu),
        narrowed(lpWndClass->lpszClassName, name),
        lpWndClass->hIconSm};
    return RegisterClassExA(&plain);
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
    std::string name;
    return UnregisterClassA(narrowed(lpClassName, name), hInstance);
}

HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
    std::string name;
    return LoadIconA(hInstance, narrowed(lpIconName, name));
}

HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    std::string name;
    return LoadCursorA(hInstance, narrowed(lpCursorName, name));
}

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                            DWORD dwStyle, int X, int Y, int nWidth, int nHeight, HWND hWndParent,
                            HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    std::string className, windowName;
    return CreateWindowExA(dwExStyle, narrowed(lpClassName, className),
                           lpWindowName ? narrowed(lpWindowName, windowName) : nullptr, dwStyle, X,
                           Y, nWidth, nHeight, hWndParent, hMenu, hInstance, lpParam);
}

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    std::string text, caption;
    return MessageBoxA(hWnd, lpText ? narrowed(lpText, text) : nullptr,
                       lpCaption ? narrowed(lpCaption, caption) : nullptr, uType);
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    return GetMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
    return PeekMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
    return DispatchMessageA(lpMsg);
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return PostMessageA(hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    std::string text;
    return SetWindowTextA(hWnd, lpString ? narrowed(lpString, text) : nullptr);
}

// A counted text (-1: up to its null character) as the A forms take it, one
// byte a character; null when there is none to read.
namespace {

LPCSTR narrowedCounted(LPCWSTR text, int count, std::string& storage) {
    if (!text || count < -1) return nullptr;
    const std::u16string whole =
        count == -1 ? std::u16string(text) : std::u16string(text, static_cast<std::size_t>(count));
    storage = cp1250FromUtf16(whole.c_str());
    return storage.c_str();
}

}  // namespace

int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    std::string text;
    LPCSTR narrow = narrowedCounted(lpchText, cchText, text);
    return DrawTextA(hdc, narrow, narrow ? static_cast<int>(text.size()) : cchText, lprc, format);
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
    std::string text;
    // TextOutA takes no -1 for a text up to its null character.
    LPCSTR narrow = c < 0 ? nullptr : narrowedCounted(lpString, c, text);
    return TextOutA(hdc, x, y, narrow, narrow ? static_cast<int>(text.size()) : c);
}
