// MessageBoxA: the caption and text, converted from Windows-1250, shown by
// the backend (standard error in headless runs). Always answers IDOK.
#include "core/failures.h"
#include "core/text.h"
#include "core/trace.h"
#include "user32/desktop.h"

using namespace platform;

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    trace::Call call("MessageBoxA");
    call.handle(hWnd).text(lpText).text(lpCaption).hex(uType);
    if (failing(Operation::MessageBoxA)) return call.result(0);
    desktop().backend->messageBox(utf8FromCp1250(lpCaption ? lpCaption : "Error"),
                                  utf8FromCp1250(lpText ? lpText : ""), uType);
    return call.result(IDOK);
}
