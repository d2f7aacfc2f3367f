// Window classes and the system's icons and cursors.
//
// RegisterClassA copies the description and returns an atom; a second
// class of the same name (compared without regard to case) is refused.
// Where a class is named, its atom may stand in for its name.
// From registration on the class owns its background brush, and
// UnregisterClassA releases it (stock objects stay). A class cannot be
// unregistered while a window of it exists.
#include <algorithm>
#include <cstdio>

#include "core/failures.h"
#include "core/handles.h"
#include "core/text.h"
#include "core/trace.h"
#include "gdi32/gdi_objects.h"
#include "user32/desktop.h"

using namespace platform;

namespace {

constexpr int kFirstSystemResource = 32512;  // IDI_APPLICATION, IDC_ARROW
constexpr int kLastSystemResource = 32651;

// The system's own icons and cursors, by resource number; the handle keeps
// the number so that each asks for one handle.
template <typename Handle>
Handle systemResource(HandleKind kind, HINSTANCE instance, LPCSTR name) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    if (instance || value < kFirstSystemResource || value > kLastSystemResource) return nullptr;
    return makeHandle<Handle>(kind, static_cast<std::uint32_t>(value - kFirstSystemResource + 1));
}

std::string classDescription(const WNDCLASSA& c) {
    char head[64];
    std::snprintf(head, sizeof head, "{style=0x%X, lpfnWndProc=%s, cbClsExtra=%d, cbWndExtra=%d, ",
                  c.style, c.lpfnWndProc ? "&WndProc" : "NULL", c.cbClsExtra, c.cbWndExtra);
    const auto handle = [](const void* h) {
        char text[24];
        if (!h) return std::string("NULL");
        std::snprintf(text, sizeof text, "0x%lX",
                      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(h)));
        return std::string(text);
    };
    return head + ("hInstance=" + handle(c.hInstance)) + ", hIcon=" + handle(c.hIcon) +
           ", hCursor=" + handle(c.hCursor) + ", hbrBackground=" + handle(c.hbrBackground) +
           ", lpszMenuName=" + (c.lpszMenuName ? textOrNumberForTrace(c.lpszMenuName) : "NULL") +
           ", lpszClassName=" + (c.lpszClassName ? textOrNumberForTrace(c.lpszClassName) : "NULL") +
           "}";
}

}  // namespace

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    trace::Call call("LoadIconA");
    call.handle(hInstance).raw(textOrNumberForTrace(lpIconName));
    if (failing(Operation::LoadIconA)) return call.result(HICON{});
    return call.result(systemResource<HICON>(HandleKind::Icon, hInstance, lpIconName));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    trace::Call call("LoadCursorA");
    call.handle(hInstance).raw(textOrNumberForTrace(lpCursorName));
    if (failing(Operation::LoadCursorA)) return call.result(HCURSOR{});
    return call.result(systemResource<HCURSOR>(HandleKind::Cursor, hInstance, lpCursorName));
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass) {
    trace::Call call("RegisterClassA");
    call.raw(lpWndClass ? classDescription(*lpWndClass) : "NULL");
    // A class atom in the name's place names a class that exists already.
    if (failing(Operation::RegisterClassA) || !lpWndClass || !lpWndClass->lpszClassName ||
        isAtom(lpWndClass->lpszClassName) || !*lpWndClass->lpszClassName ||
        !lpWndClass->lpfnWndProc)
        return call.result(ATOM{0});
    Desktop& state = desktop();
    if (findClass(lpWndClass->lpszClassName)) return call.result(ATOM{0});
    WindowClass registered;
    registered.name = lpWndClass->lpszClassName;
    registered.style = lpWndClass->style;
    registered.procedure = lpWndClass->lpfnWndProc;
    registered.instance = lpWndClass->hInstance;
    registered.background = lpWndClass->hbrBackground;
    registered.icon = lpWndClass->hIcon;
    registered.atom = state.nextAtom++;
    state.classes.push_back(registered);
    return call.result(registered.atom);
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
    trace::Call call("UnregisterClassA");
    call.text(lpClassName).handle(hInstance);
    if (failing(Operation::UnregisterClassA) || !lpClassName) return call.result(FALSE);
    Desktop& state = desktop();
    const WindowClass* named = findClass(lpClassName);
    if (!named) return call.result(FALSE);
    const auto found = state.classes.begin() + (named - state.classes.data());
    const bool inUse = std::any_of(state.windows.begin(), state.windows.end(), [&](auto& w) {
        return w->alive && w->className == found->name;
    });
    if (inUse) return call.result(FALSE);
    if (found->background) gdi::deleteObject(found->background);
    state.classes.erase(found);
    return call.result(TRUE);
}
